#pragma once
// The sheets and the picture, and the game's two ways of drawing on them. On
// the desktop these are SDL's surfaces and blits. The browser's SDL keeps
// every surface in a canvas and draws each blit through it, so there they are
// 16-bit pictures in the game's own memory, drawn by blit565 with SDL's
// clipping: the page shows the finished picture once a frame
// (platform/display.h).

#include <SDL.h>

// A new w x h surface of 5-6-5 pixels, or null with SDL's error set.
SDL_Surface* newSurface565(int w, int h);
// Frees a surface made here or by SDL (null does nothing).
void freeSurface(SDL_Surface* surface);

// Copies `src` of `from` (all of it when null) to `at`'s corner on `to`, as
// SDL_UpperBlit does, leaving out `from`'s key colour once it has one.
void blitSurface(SDL_Surface* from, SDL_Rect* src, SDL_Surface* to, SDL_Rect* at);

// Fills `box` (all of `to` when null) with an RGB colour.
void fillSurface(SDL_Surface* to, SDL_Rect* box, Uint8 r, Uint8 g, Uint8 b);
// The same with a pixel value as `to` holds them (one read from it).
void fillSurfaceWith(SDL_Surface* to, SDL_Rect* box, Uint32 pixel);

// Lets the pixels of `s` be read where they are, then lets them go: SDL's
// lock on the desktop, nothing for the page's pictures in the game's memory.
void lockPixels(SDL_Surface* s);
void unlockPixels(SDL_Surface* s);

// Makes magenta (255, 0, 255) the colour a blit from `sheet` leaves out.
// Null does nothing.
void keySurfaceMagenta(SDL_Surface* sheet);
