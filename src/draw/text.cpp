/*
 * Draws strings by finding each byte's cell in kGlyphs and copying it from a one-row font sheet,
 * and keeps the small font sheet's pointer for callers that ask for it.
 */
#include "draw/text.h"

#include "platform/surface.h"

namespace {

// Null until setSmallFont runs; the surface is borrowed and not freed here.
SDL_Surface* smallFontSheet = nullptr;

// The glyph cell of a byte, or -1 for a byte that draws nothing.
int glyphIndex(char c) {
    const char shown = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    for (int n = 0; n < kGlyphCount; ++n) {
        if (kGlyphs[n] == shown) {
            return n;
        }
    }
    return -1;
}

}  // namespace

void drawTXT(const char* TxtDraw, int dirx, int diry, SDL_Surface* sprite_typo, SDL_Surface* screen,
             int espace) {
    // Less than the cell width, so neighbouring cells overlap: 25 gives 15 and 13 gives 9.
    const int advance = espace <= 20 ? espace - 4 : espace - 10;
    SDL_Rect src{0, 0, static_cast<Uint16>(espace), 32};
    int penx = dirx;
    for (const char* p = TxtDraw; *p != '\0'; ++p) {
        const int nbselec = glyphIndex(*p);
        if (nbselec >= 0) {
            // 'b' folds to 'B' at index 11, so with cells 25 wide src.x is 275.
            src.x = static_cast<Sint16>(nbselec * espace);
            SDL_Rect dir{static_cast<Sint16>(penx), static_cast<Sint16>(diry), 0, 0};
            blitSurface(sprite_typo, &src, screen, &dir);
        }
        penx += advance;
    }
}

void setSmallFont(SDL_Surface* sprite_typo2) {
    smallFontSheet = sprite_typo2;
}

SDL_Surface* smallFont() {
    return smallFontSheet;
}
