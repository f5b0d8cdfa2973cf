#pragma once
// A digest of a match's rule state, field by field: the fighters, the items,
// the obstacles, the clock and the computer's memory. The control sets are
// the match's input, not its state, and what only the drawing uses (the items
// as last shown, the background's place) is left out too. Fields added to the
// match record later count only once they are named here, so the digest of a
// recorded match stays put.

#include <cstdint>

#include "sim/records.h"

std::uint64_t matchDigest(const ma* m);
