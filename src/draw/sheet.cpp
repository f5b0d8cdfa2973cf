/*
 * Wraps the platform's surface calls so that callers can pass plain ints instead of filling
 * SDL_Rects.
 */
#include "draw/sheet.h"

#include "platform/surface.h"

void keyMagenta(SDL_Surface* sheet) {
    keySurfaceMagenta(sheet);
}

void blitCell(SDL_Surface* sheet, int x, int y, int w, int h, SDL_Surface* screen, int dx, int dy) {
    SDL_Rect src{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                 static_cast<Uint16>(h)};
    SDL_Rect dir{static_cast<Sint16>(dx), static_cast<Sint16>(dy), 0, 0};
    blitSurface(sheet, &src, screen, &dir);
}

void fillBox(SDL_Surface* screen, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    // Must come before the casts to Uint16, where a width of -5 would turn into 65531.
    if (w <= 0 || h <= 0) {
        return;
    }
    SDL_Rect box{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                 static_cast<Uint16>(h)};
    fillSurface(screen, &box, r, g, b);
}
