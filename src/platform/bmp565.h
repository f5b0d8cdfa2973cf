#pragma once
// The game's own sheets read from their bytes: 16-bit BMPs with 5-6-5 bit
// fields, as tools/ writes them. Where SDL_LoadBMP is missing (the browser
// build), the sheets are turned into surfaces here. The bytes come from a
// file: every read is bounds-checked.

#include <SDL.h>

#include <cstddef>

// A new 5-6-5 surface holding the picture, or null when the bytes are not
// such a BMP (truncated, another depth, sizes that overrun the data). With
// keyedRgba, a 32-bit surface whose magenta is transparent, for windows that
// key by alpha (the browser's canvas ignores colour keys).
SDL_Surface* surfaceFromBmp565(const unsigned char* bytes, std::size_t size,
                               bool keyedRgba = false);

// Reads the file at `path` whole, then as above, keyed by alpha when the
// window is 32-bit.
SDL_Surface* loadBmp565(const char* path);
