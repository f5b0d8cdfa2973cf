#pragma once
// Small helpers shared by everything that draws from the bitmap sheets.

#include <SDL.h>

// Makes magenta (255, 0, 255) the transparent colour of a sheet.
void keyMagenta(SDL_Surface* sheet);

// Copies the cell (x, y, w, h) of a sheet to (dx, dy) on the screen.
void blitCell(SDL_Surface* sheet, int x, int y, int w, int h, SDL_Surface* screen, int dx, int dy);

// Fills a rectangle with an RGB colour; a width or height of 0 or less draws nothing.
void fillBox(SDL_Surface* screen, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b);
