#pragma once
// Bitmap text: every text in the game is copied cell by cell out of one of two
// font sheets. A sheet is one row of kGlyphCount cells on magenta: digits 0-9,
// letters A-Z, then the punctuation of addresses and messages and the entry's
// cursor, . : - ' , ( ) _ (draw/glyphs.h). The large font is drawn with cells
// 25 wide, the small one 13.

#include <SDL.h>

#include "draw/glyphs.h"

constexpr int kLargeCell = 25;
constexpr int kSmallCell = 13;

// Draws TxtDraw with its first cell's top-left corner at (dirx, diry). Digits,
// letters (either case) and the sheet's punctuation draw their cell; every
// other byte only advances the pen. The pen advances espace - 4 for cells up
// to 20 wide, else espace - 10.
void drawTXT(const char* TxtDraw, int dirx, int diry, SDL_Surface* sprite_typo, SDL_Surface* screen,
             int espace);

// The small font sheet, loaded once at start-up, for the screens that are not
// handed it (the quiz, pause and end screens).
void setSmallFont(SDL_Surface* sprite_typo2);
SDL_Surface* smallFont();
