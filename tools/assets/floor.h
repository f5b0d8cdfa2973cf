#pragma once
// The arena's flagstones, shared by the arena background and the obstacle
// cells, which the game draws opaque over the floor and so carry their own.

#include "canvas.h"
#include "rng.h"

constexpr Colour kStone = 0x8E8676;

// One 64 x 64 flagstone with its top-left corner at (x, y): bevelled edges,
// grout on the right and bottom, grain, and now and then a crack or moss.
void paintFlagstone(Canvas& cv, int x, int y, Rng& rng, bool plain);

// A soft dark shadow that an obstacle casts on the floor.
void castShadow(Canvas& cv, double cx, double cy, double rx, double ry, double depth);
