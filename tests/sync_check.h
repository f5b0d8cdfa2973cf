#pragma once
// The rollback check: a match played straight, then again with a forced
// rollback at every tick (the state of 7 ticks earlier restored and those
// ticks played again), comparing digests at every tick.

#include <cstdint>
#include <vector>

#include "sim/records.h"

// The first tick whose digest differs between the two runs, or -1.
long firstRollbackMismatch(const ma& start, const std::vector<TickInput>& inputs);

// A match on a small arena with its four questions held, for either run.
ma syncStart(int nbplay);

// Random input for `ticks` ticks: each button of each player changes now and
// then, pauses and resumes included.
std::vector<TickInput> randomTicks(std::uint64_t seed, int ticks);
