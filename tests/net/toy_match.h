#pragma once
// A stand-in for the match in the network tests: a small deterministic
// record whose every field depends on every input ever played, in order, so
// any input played wrong, missed or played twice shows in its digest.

#include <cstdint>
#include <vector>

#include "sim/input.h"

struct ToyMatch {
    std::uint64_t mix;
    std::int32_t x[2];
    std::uint32_t ticks;
};

void toyStep(ToyMatch* m, TickInput in);
std::uint64_t toyDigest(const ToyMatch* m);

// Random inputs a player might make: buttons held for a few ticks to a
// second, now and then a burst of quick changes.
std::vector<std::uint8_t> playerScript(std::uint64_t seed, std::uint32_t ticks);
