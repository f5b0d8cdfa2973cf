#include "draw/hud.h"

#include <cstdio>

#include "draw/sheet.h"
#include "draw/text.h"

namespace {

// Numbers are left-aligned at their pen and grow to the right.
void drawNumber(int value, int x, int y, SDL_Surface* sprite_typo, SDL_Surface* screen) {
    char str[12];  // room for any int
    std::snprintf(str, sizeof str, "%d", value);
    drawTXT(str, x, y, sprite_typo, screen, kLargeCell);
}

// Bars are 8 high and as wide as the value; 0 or less draws nothing, so a
// fighter struck below zero before its respawn shows an empty bar.
void drawBar(SDL_Surface* screen, int x, int y, int value, Uint8 r, Uint8 g, Uint8 b) {
    fillBox(screen, x, y, value, 8, r, g, b);
}

}  // namespace

void drawhud(const pa* playeur, SDL_Surface* sprite_typo, SDL_Surface* sprite_hud,
             SDL_Surface* screen, const int* timeS) {
    // The badges go under the panels: player 0's panel covers the first
    // column of its badge.
    blitCell(sprite_hud, 0, 0, 64, 64, screen, 131, 4);
    blitCell(sprite_hud, 64, 0, 64, 64, screen, 605, 4);
    blitCell(sprite_hud, 256, 0, 128, 64, screen, 669, 4);
    blitCell(sprite_hud, 256, 64, 128, 64, screen, 4, 4);

    drawNumber(playeur[0].score, 21, 12, sprite_typo, screen);
    drawNumber(playeur[1].score, 740, 12, sprite_typo, screen);
    drawNumber(timeS[1], 358, 12, sprite_typo, screen);
    drawTXT("m", 385, 12, sprite_typo, screen, kLargeCell);
    drawNumber(timeS[0], 412, 12, sprite_typo, screen);
    drawTXT("s", 440, 12, sprite_typo, screen, kLargeCell);

    drawBar(screen, 28, 44, playeur[0].pv, 255, 0, 0);
    drawBar(screen, 693, 44, playeur[1].pv, 255, 0, 0);
    drawBar(screen, 68, 20, playeur[0].vig, 255, 255, 0);
    drawBar(screen, 693, 20, playeur[1].vig, 255, 255, 0);
}
