/*
 * Makes, fills, copies and frees 16-bit 5-6-5 surfaces, in two versions chosen by __EMSCRIPTEN__.
 * The desktop's functions forward to SDL. The browser's build an SDL_Surface by hand, header and
 * pixels in one malloc block, and draw on it with blit565 and fill565. Both versions must offer
 * the same functions with the same meaning, since callers do not know which one they get.
 */
#include "platform/surface.h"

#include "platform/blit565.h"

#ifndef __EMSCRIPTEN__

SDL_Surface* newSurface565(int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

void freeSurface(SDL_Surface* surface) {
    SDL_FreeSurface(surface);
}

void blitSurface(SDL_Surface* from, SDL_Rect* src, SDL_Surface* to, SDL_Rect* at) {
    SDL_UpperBlit(from, src, to, at);
}

void fillSurface(SDL_Surface* to, SDL_Rect* box, Uint8 r, Uint8 g, Uint8 b) {
    SDL_FillRect(to, box, SDL_MapRGB(to->format, r, g, b));
}

void fillSurfaceWith(SDL_Surface* to, SDL_Rect* box, Uint32 pixel) {
    SDL_FillRect(to, box, pixel);
}

void lockPixels(SDL_Surface* s) {
    SDL_LockSurface(s);
}

void unlockPixels(SDL_Surface* s) {
    SDL_UnlockSurface(s);
}

void keySurfaceMagenta(SDL_Surface* sheet) {
    if (sheet != nullptr) {
        SDL_SetColorKey(sheet, SDL_SRCCOLORKEY, SDL_MapRGB(sheet->format, 255, 0, 255));
    }
}

#else

#include <cstdlib>
#include <new>

namespace {

constexpr Uint16 kMagenta565 = rgb565(255, 0, 255);

// A surface and its format in one block; the pixels follow it.
struct OwnSurface {
    SDL_Surface surface;
    SDL_PixelFormat format;
};

}  // namespace

SDL_Surface* newSurface565(int w, int h) {
    // Checked before the casts to size_t, which would turn a negative side into a huge one.
    if (w <= 0 || h <= 0) {
        SDL_SetError("surface de %dx%d", w, h);
        return nullptr;
    }
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Not cleared: every surface is drawn or copied whole before it is shown.
    void* block = std::malloc(sizeof(OwnSurface) + pixels * sizeof(Uint16));
    if (block == nullptr) {
        SDL_SetError("plus de memoire pour une surface de %dx%d", w, h);
        return nullptr;
    }
    // The empty braces zero both structs, so the flags start at 0 and the surface has no key
    // colour until keySurfaceMagenta sets the flag.
    auto* own = new (block) OwnSurface{};
    own->format.BitsPerPixel = 16;
    own->format.BytesPerPixel = 2;
    own->format.Rmask = 0xF800;
    own->format.Gmask = 0x07E0;
    own->format.Bmask = 0x001F;
    SDL_Surface& s = own->surface;
    s.format = &own->format;
    s.w = w;
    s.h = h;
    // Bytes in a row, without padding: a surface 10 pixels wide has a pitch of 20.
    s.pitch = w * 2;
    // The pixels begin right after the header in the same block, so they are released with it and
    // must not be freed on their own.
    s.pixels = own + 1;
    s.clip_rect = SDL_Rect{0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
    s.refcount = 1;
    return &s;
}

void freeSurface(SDL_Surface* surface) {
    std::free(surface);  // the surface is the block's first member
}

void blitSurface(SDL_Surface* from, SDL_Rect* src, SDL_Surface* to, SDL_Rect* at) {
    // The flag tells only whether there is a key; the colour left out is then kMagenta565,
    // whatever the surface's format says.
    const bool keyed = (from->flags & SDL_SRCCOLORKEY) != 0;
    blit565(from, src, to, at, keyed ? &kMagenta565 : nullptr);
}

void fillSurface(SDL_Surface* to, SDL_Rect* box, Uint8 r, Uint8 g, Uint8 b) {
    fill565(to, box, rgb565(r, g, b));
}

void fillSurfaceWith(SDL_Surface* to, SDL_Rect* box, Uint32 pixel) {
    fill565(to, box, static_cast<Uint16>(pixel));
}

void lockPixels(SDL_Surface*) {}

void unlockPixels(SDL_Surface*) {}

void keySurfaceMagenta(SDL_Surface* sheet) {
    if (sheet != nullptr) {
        sheet->flags |= SDL_SRCCOLORKEY;
    }
}

#endif
