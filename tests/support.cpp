/*
 * Prepares what the drawing tests measure: SDL started once on dummy drivers, 565 surfaces held in
 * memory, and colours painted and read back at that format's precision. The screen and the font
 * sheet both come from makeSurface, and glyphColour serves the sheet and the expectations alike,
 * so a pixel read from the screen tells which cell was drawn there. The environment has to be set
 * before SDL_Init, which picks its drivers from it.
 */
#include "support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "draw/glyphs.h"

void ensureSdl() {
    static bool up = false;
    if (up) {
        return;
    }
    // Matches save their replay there; never in the home of whoever runs the tests.
    setenv("XDG_STATE_HOME",
           (std::filesystem::temp_directory_path() / "brevalis-tests-state").c_str(), 1);
    // The 0 leaves a driver already chosen in the environment alone; the XDG paths are forced with
    // 1.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Whatever the tests change on the options screen stays out of the
    // developer's own settings.
    const auto config = std::filesystem::temp_directory_path() / "brevalis-tests" /
                        (std::to_string(getpid()) + "-config");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ASSERT_GE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    up = true;
}

SDL_Surface* makeSurface(int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
    return s;
}

SDL_Surface* makeScreen() {
    return makeSurface(800, 600);
}

Rgb pixelAt(SDL_Surface* s, int x, int y) {
    SDL_LockSurface(s);
    // The pitch counts bytes and may exceed two per pixel, so the row is found on a byte pointer
    // first.
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    const Uint16 value = reinterpret_cast<const Uint16*>(row)[x];
    SDL_UnlockSurface(s);
    Uint8 r, g, b;
    SDL_GetRGB(value, s->format, &r, &g, &b);
    // Compare at the 16-bit screen's precision: 5 bits red and blue, 6 green.
    return Rgb{r & 0xF8, g & 0xFC, b & 0xF8};
}

void paint(SDL_Surface* s, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Rect box{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                 static_cast<Uint16>(h)};
    SDL_FillRect(s, &box, SDL_MapRGB(s->format, r, g, b));
}

// Red repeats after 30 cells, but blue has moved by then: cell 0 is (8, 0, 248), cell 30 is (8, 0,
// 168).
Rgb glyphColour(int n) {
    // Distinct, exactly representable in 565: multiples of 8 in red and blue.
    return Rgb{8 * (n % 30) + 8, 0, 248 - 8 * (n / 3)};
}

SDL_Surface* makeFontSheet(int espace) {
    SDL_Surface* s = makeSurface(kGlyphCount * espace, 32, 255, 0, 255);
    for (int n = 0; n < kGlyphCount; ++n) {
        const Rgb c = glyphColour(n);
        paint(s, n * espace, 0, 4, 4, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
              static_cast<Uint8>(c.b));
    }
    SDL_SetColorKey(s, SDL_SRCCOLORKEY, SDL_MapRGB(s->format, 255, 0, 255));
    return s;
}

const char* writeTempFile(const char* name, const void* bytes, std::size_t size) {
    static std::string path;
    const auto dir = std::filesystem::temp_directory_path() / "brevalis-tests";
    std::filesystem::create_directories(dir);
    // The process id keeps test binaries running side by side apart.
    path = (dir / (std::to_string(getpid()) + "-" + name)).string();
    FILE* f = fopen(path.c_str(), "wb");
    if (size > 0) {
        fwrite(bytes, 1, size, f);
    }
    fclose(f);
    return path.c_str();
}
