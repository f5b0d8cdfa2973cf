/*
 * Helpers for screens that run their own loop over the arena: drawing with fixed positions, and
 * timing that keeps watching for a closed window. quitArrived is the common check, and
 * holdUnlessQuit builds on it.
 */
#include "screens/interlude.h"

#include <algorithm>

#include "platform/display.h"
#include "platform/quit.h"
#include "draw/sheet.h"
#include "draw/text.h"

namespace {
constexpr int kFramesPerSecond = 60;
constexpr int kBarFull = 80;
}  // namespace

void keyInterludeSheets(SDL_Surface* sprite_hud) {
    keyMagenta(smallFont());
    keyMagenta(sprite_hud);
}

void drawPanel(SDL_Surface* sprite_hud, SDL_Surface* screen) {
    blitCell(sprite_hud, 0, 192, 320, 192, screen, 240, 204);
}

void drawSmall(const char* text, int x, int y, SDL_Surface* screen) {
    drawTXT(text, x, y, smallFont(), screen, kSmallCell);
}

// Clamping keeps the width within 0 to 80 when elapsed overshoots; length must be above zero. With
// 4000 ms, 1000 elapsed gives 80 * 3000 / 4000 = 60.
int barWidth(Millis elapsed, Millis length) {
    const Millis left = std::clamp<Millis>(length - elapsed, 0, length);
    return static_cast<int>(kBarFull * left / length);
}

void drawCountdownBar(SDL_Surface* screen, int j) {
    fillBox(screen, 367, 228, j, 10, 0, 0, 0);
}

// The deadline counts from start, not from the previous frame, so one late frame doesn't delay the
// rest: frame 3 ends 50 ms after start.
void waitNextFrame(Millis start, int frame) {
    clockSleep(start + Millis{frame} * 1000 / kFramesPerSecond - clockNow());
}

bool quitArrived() {
    // SDL_PeepEvents doesn't gather new events itself, so without this pump a close request would
    // go unseen.
    SDL_PumpEvents();
    takeDisplayKeys();
    SDL_Event event;
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUITMASK) <= 0) {
        return false;
    }
    requestQuit();
    return true;
}

bool holdUnlessQuit(Millis ms) {
    const Millis end = clockNow() + ms;
    for (;;) {
        if (quitArrived()) {
            return false;
        }
        const Millis left = end - clockNow();
        if (left <= 0) {
            return true;
        }
        // Sleeps in slices of at most 16 ms so that a close request is noticed quickly; the last
        // slice is cut to the time left.
        clockSleep(std::min<Millis>(left, 1000 / kFramesPerSecond));
    }
}
