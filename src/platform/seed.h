#pragma once
// A seed that differs from run to run, for the one place the run draws its
// randomness (the quiz's shuffle, see interlude/deck.h).

#include <cstdint>

// From the system's entropy; from the time and the process id when there is none.
std::uint64_t freshSeed();
