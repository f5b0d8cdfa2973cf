#pragma once
// Shared fixtures for the headless tests: SDL on its dummy drivers, in-memory
// 16-bit surfaces and pixel probes.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Brings SDL up once per test binary on the dummy drivers.
void ensureSdl();

// A 16-bit 565 surface of the given size, filled with one colour.
SDL_Surface* makeSurface(int w, int h, Uint8 r = 0, Uint8 g = 0, Uint8 b = 0);

// The RGB colour at (x, y) of a 16-bit surface, each channel cut to the bits
// it has there (so magenta reads 248, 0, 248).
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
Rgb pixelAt(SDL_Surface* s, int x, int y);

// Fills (x, y, w, h) of a surface with a colour.
void paint(SDL_Surface* s, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b);

// A font sheet of kGlyphCount cells: cell n (of width `espace`) is magenta
// but for a solid block in its top-left 4 x 4 pixels coloured glyphColour(n).
SDL_Surface* makeFontSheet(int espace);
Rgb glyphColour(int n);

// An 800 x 600 test screen in the display's format.
SDL_Surface* makeScreen();

// Writes `bytes` to a fresh file under the test's temporary directory and
// returns its path (valid until the next call).
const char* writeTempFile(const char* name, const void* bytes, std::size_t size);

// Owns a surface for the length of a test.
struct SurfaceGuard {
    SDL_Surface* s;
    explicit SurfaceGuard(SDL_Surface* surface) : s(surface) {}
    ~SurfaceGuard() { SDL_FreeSurface(s); }
    SurfaceGuard(const SurfaceGuard&) = delete;
    SurfaceGuard& operator=(const SurfaceGuard&) = delete;
    operator SDL_Surface*() const { return s; }
    SDL_Surface* operator->() const { return s; }
};
