#pragma once
// The game's own blit and fill on 16-bit surfaces, with SDL 1.2's clipping:
// the browser's SDL draws every blit through a canvas, so there the game
// draws its picture in its own memory with these, as SDL does on the desktop.
// Both surfaces must hold 16-bit pixels; nothing else is read.

#include <SDL.h>

// Copies `src` of `from` (all of it when null) to `at`'s corner on `to` (its
// corner when null), clipped to both surfaces, leaving out the pixels equal
// to `*key` when `key` is not null. As SDL_UpperBlit does, `at` gets the
// rectangle drawn (0 wide and high when nothing was).
void blit565(const SDL_Surface* from, const SDL_Rect* src, SDL_Surface* to, SDL_Rect* at,
             const Uint16* key);

// Fills `box` (the whole surface when null), clipped to the surface, with
// `colour`; `box` gets the rectangle filled, as SDL_FillRect does.
void fill565(SDL_Surface* to, SDL_Rect* box, Uint16 colour);

// (r, g, b) in 5-6-5 bits: the top bits of each.
constexpr Uint16 rgb565(Uint8 r, Uint8 g, Uint8 b) {
    return static_cast<Uint16>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}
