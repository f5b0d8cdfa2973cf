// Baseline for scripts/measure_match.sh: a bare SDL 1.2 program that only
// fills and flips an 800 x 600 16-bit window 60 times a second for 10 s, and
// prints its own CPU use. What the game spends beyond this is its own.

#include <SDL.h>

#include <cstdio>
#include <ctime>

int main(int, char**) {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Surface* screen = SDL_SetVideoMode(800, 600, 16, SDL_HWSURFACE | SDL_DOUBLEBUF);
    const Uint32 start = SDL_GetTicks();
    const clock_t cpu = clock();
    Uint32 frames = 0;
    while (SDL_GetTicks() - start < 10000) {
        SDL_FillRect(screen, nullptr, frames * 37);
        SDL_Flip(screen);
        ++frames;
        const Uint32 due = start + frames * 1000 / 60;
        const Uint32 now = SDL_GetTicks();
        if (due > now) {
            SDL_Delay(due - now);
        }
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
    }
    printf("a bare SDL 1.2 window flipping 60 frames a second: %.1f%% of one core\n",
           100.0 * static_cast<double>(clock() - cpu) / CLOCKS_PER_SEC / 10);
    SDL_Quit();
    return 0;
}
