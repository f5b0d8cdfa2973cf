#pragma once
// A digest of a match's rule state, field by field: the fighters, the items,
// the obstacles, the clock, the controls as the tick left them, the phase,
// the quiz and the computer's memory. What only the drawing uses (the items
// as last shown) and the sounds of the last tick are left out. A field added
// to the match record counts once it is named here: replays and online play
// compare digests, so every field the step keeps from one tick to the next
// belongs here.

#include <cstdint>

#include "sim/records.h"

std::uint64_t matchDigest(const ma* m);
