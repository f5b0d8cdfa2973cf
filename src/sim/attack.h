#pragma once
// The two attacks and everything in flight: the strike (25 energy, hurts an
// overlapping opponent), the throw (40 energy, launches a projectile the way
// the fighter faces), and the item pass that moves and hits with the
// projectiles and the bonus token.

#include "sim/records.h"

// Attack steps of fighter i's update, strike first.
void strikeStep(ma* m, int i);
void throwStep(ma* m, int i);

// Applies every live item's hits, frees projectiles that leave the arena,
// moves the rest and records them in shownItems for the frame.
void itemPass(ma* m);

// Strict overlap of two boxes given as corners (left, top, right, bottom).
bool boxesOverlap(int l1, int t1, int r1, int b1, int l2, int t2, int r2, int b2);

// Whether fighter p's footprint (a 56 x 32 box at its feet) overlaps the
// 64 x 64 box at `box`.
bool footprintOverlaps(const pa* p, const Box* box, int w, int h);
