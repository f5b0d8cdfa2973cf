// The floor for scripts/measure.sh: what presenting costs when a program does
// nothing else. It opens the window through the game's own display code and
// presents a different 800 x 600 frame 60 times a second for ten seconds,
// then times full-screen blits of the arena background sheet as the game
// loads it. On a desktop larger than the picture it then goes fullscreen and
// presents whole screen-sized frames straight to SDL (the cheapest present of
// a picture that size), then the 800 x 600 picture scaled to fill the screen
// by the game's display code. Run from the game directory in the same X
// server as the game.

#include <SDL.h>

#include <cstdio>
#include <ctime>

#include "app/startup.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/settings.h"

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Fills `surface` with a new colour each frame, so nothing can be skipped,
// and hands it to `present`, 60 times a second for ten seconds.
void presentFloor(const char* what, SDL_Surface* surface, void (*present)(SDL_Surface*)) {
    constexpr int kFrames = 600;
    const Millis start = clockNow();
    const double cpu = cpuSeconds();
    for (int frame = 1; frame <= kFrames; ++frame) {
        SDL_FillRect(surface, nullptr, static_cast<Uint32>(frame * 2477) & 0xFFFF);
        present(surface);
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        clockSleep(start + Millis{frame} * 1000 / 60 - clockNow());
    }
    const double seconds = static_cast<double>(clockNow() - start) / 1000.0;
    printf("floor, %s: %.1f %% of one core (%.1f frames/s)\n", what,
           100.0 * (cpuSeconds() - cpu) / seconds, kFrames / seconds);
}

void flip(SDL_Surface* screen) {
    SDL_Flip(screen);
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
    Settings windowed;  // the defaults: an 800 x 600 window; fullscreen comes later
    SDL_Surface* picture = openDisplay(&windowed);
    if (picture == nullptr) {
        printf("no window: %s\n", SDL_GetError());
        return 1;
    }
    presentFloor("presenting 800x600 frames", picture, presentFrame);
    blitFloor(picture);
    setFullscreen(true);
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (screen != nullptr && (screen->flags & SDL_FULLSCREEN) != 0) {
        char what[64];
        snprintf(what, sizeof what, "presenting %dx%d frames", screen->w, screen->h);
        presentFloor(what, screen, flip);
        snprintf(what, sizeof what, "800x600 frames filling %dx%d", screen->w, screen->h);
        presentFloor(what, picture, presentFrame);
    }
    closeDisplay();
    SDL_Quit();
    return 0;
}
