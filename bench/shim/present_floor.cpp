// The floor for scripts/measure.sh: what presenting costs when a program does
// nothing else. It opens the window through the game's own display code and
// presents a different 800 x 600 frame 60 times a second for ten seconds,
// then times full-screen blits of the arena background sheet as the game
// loads it. Run from the game directory in the same X server as the game.

#include <SDL.h>

#include <cstdio>
#include <ctime>

#include "platform/clock.h"
#include "platform/display.h"
#include "app/startup.h"

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void presentFloor(SDL_Surface* picture) {
    constexpr int kFrames = 600;
    const Millis start = clockNow();
    const double cpu = cpuSeconds();
    for (int frame = 1; frame <= kFrames; ++frame) {
        // A whole new picture every frame: nothing can be skipped.
        SDL_FillRect(picture, nullptr, static_cast<Uint32>(frame * 2477) & 0xFFFF);
        presentFrame(picture);
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        clockSleep(start + Millis{frame} * 1000 / 60 - clockNow());
    }
    const double seconds = static_cast<double>(clockNow() - start) / 1000.0;
    printf("floor, presenting 800x600 frames: %.1f %% of one core (%.1f frames/s)\n",
           100.0 * (cpuSeconds() - cpu) / seconds, kFrames / seconds);
}

void blitFloor(SDL_Surface* picture) {
    SDL_Surface* background = loadSheet("img/fontc.bmp");
    if (background == nullptr) {
        printf("floor, full-screen blit: no img/fontc.bmp here\n");
        return;
    }
    constexpr int kBlits = 2000;
    const double cpu = cpuSeconds();
    for (int i = 0; i < kBlits; ++i) {
        SDL_Rect at{0, 0, 0, 0};
        SDL_UpperBlit(background, nullptr, picture, &at);
    }
    const double each = (cpuSeconds() - cpu) / kBlits;
    printf("floor, one full-screen 16-bit blit: %.0f us (%.2f %% of one core at 60/s)\n",
           each * 1e6, each * 60 * 100);
    SDL_FreeSurface(background);
}

}  // namespace

int main() {
    choosePresentPath();
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        printf("no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* picture = openDisplay(false);
    if (picture == nullptr) {
        printf("no window: %s\n", SDL_GetError());
        return 1;
    }
    presentFloor(picture);
    blitFloor(picture);
    closeDisplay();
    SDL_Quit();
    return 0;
}
