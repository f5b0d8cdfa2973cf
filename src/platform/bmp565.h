#pragma once
// The game's own sheets read from their bytes: 16-bit BMPs with 5-6-5 bit
// fields, as tools/ writes them. Where SDL_LoadBMP is missing (the browser
// build), the sheets are turned into surfaces here. The bytes come from a
// file: every read is bounds-checked.

#include <SDL.h>

#include <cstddef>

// A new 5-6-5 surface holding the picture (platform/surface.h), or null when
// the bytes are not such a BMP (truncated, another depth, sizes that overrun
// the data).
SDL_Surface* surfaceFromBmp565(const unsigned char* bytes, std::size_t size);

// Reads the file at `path` whole, then as above.
SDL_Surface* loadBmp565(const char* path);
