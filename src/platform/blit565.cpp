/*
 * Copies and fills rectangles of 16-bit pixels: each is clipped with plain int arithmetic, then
 * the rows that remain are walked one by one. blit565 trims against the source surface first and
 * the destination's clip rectangle second, shifting the other side's corner by the same amount, so
 * surviving pixels land where they would have without clipping. Both functions write the clipped
 * rectangle back through the caller's pointer before touching a pixel.
 */
#include "platform/blit565.h"

#include <algorithm>
#include <cstring>

namespace {

Uint16* pixelRow(SDL_Surface* s, int y, int x) {
    // The pitch counts bytes and may exceed the width of a row, so y steps over a byte pointer and
    // only x counts pixels.
    return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
}

const Uint16* pixelRow(const SDL_Surface* s, int y, int x) {
    return reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch) + x;
}

void copyKeyed(const Uint16* in, Uint16* out, int w, Uint16 key) {
    for (int i = 0; i < w; ++i) {
        if (in[i] != key) {
            out[i] = in[i];
        }
    }
}

}  // namespace

void blit565(const SDL_Surface* from, const SDL_Rect* src, SDL_Surface* to, SDL_Rect* at,
             const Uint16* key) {
    SDL_Rect whole{0, 0, 0, 0};
    if (at == nullptr) {
        at = &whole;
    }
    int dx = at->x;
    int dy = at->y;
    int sx = 0;
    int sy = 0;
    int w = from->w;
    int h = from->h;
    if (src != nullptr) {  // the source rectangle, clipped to the source
        sx = src->x;
        sy = src->y;
        w = src->w;
        h = src->h;
        if (sx < 0) {
            // sx is negative here: sx = -3 with w = 10 leaves w = 7 and moves dx 3 to the right.
            w += sx;
            dx -= sx;
            sx = 0;
        }
        if (sy < 0) {
            h += sy;
            dy -= sy;
            sy = 0;
        }
        w = std::min(w, from->w - sx);
        h = std::min(h, from->h - sy);
    }
    const SDL_Rect& clip = to->clip_rect;  // then the destination, clipped to its clip rectangle
    if (clip.x > dx) {
        w -= clip.x - dx;
        sx += clip.x - dx;
        dx = clip.x;
    }
    if (clip.y > dy) {
        h -= clip.y - dy;
        sy += clip.y - dy;
        dy = clip.y;
    }
    w = std::min(w, clip.x + clip.w - dx);
    h = std::min(h, clip.y + clip.h - dy);
    at->x = static_cast<Sint16>(dx);
    at->y = static_cast<Sint16>(dy);
    // Clipping leaves w or h negative when the rectangle lies well outside, so this test must
    // precede the casts to Uint16, which would turn -1 into 65535.
    if (w <= 0 || h <= 0) {
        at->w = at->h = 0;
        return;
    }
    at->w = static_cast<Uint16>(w);
    at->h = static_cast<Uint16>(h);
    for (int y = 0; y < h; ++y) {
        const Uint16* in = pixelRow(from, sy + y, sx);
        Uint16* out = pixelRow(to, dy + y, dx);
        if (key != nullptr) {
            copyKeyed(in, out, w, *key);
        } else {
            // memmove, since the two spans of a row may overlap when both surfaces are the same.
            std::memmove(out, in, static_cast<std::size_t>(w) * sizeof(Uint16));
        }
    }
}

void fill565(SDL_Surface* to, SDL_Rect* box, Uint16 colour) {
    const SDL_Rect& clip = to->clip_rect;
    // A copy, because the result is written through box and the surface's own clip rectangle must
    // not change.
    SDL_Rect whole = clip;
    if (box == nullptr) {
        box = &whole;
    }
    const int x0 = std::max<int>(box->x, clip.x);
    const int y0 = std::max<int>(box->y, clip.y);
    const int x1 = std::min<int>(box->x + box->w, clip.x + clip.w);
    const int y1 = std::min<int>(box->y + box->h, clip.y + clip.h);
    box->x = static_cast<Sint16>(x0);
    box->y = static_cast<Sint16>(y0);
    if (x1 <= x0 || y1 <= y0) {
        box->w = box->h = 0;
        return;
    }
    box->w = static_cast<Uint16>(x1 - x0);
    box->h = static_cast<Uint16>(y1 - y0);
    for (int y = y0; y < y1; ++y) {
        std::fill_n(pixelRow(to, y, x0), x1 - x0, colour);
    }
}
