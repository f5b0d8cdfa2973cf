#pragma once
// Random input for whole matches, reproducible from a seed: presses and
// releases on every control of both players, pauses, and now and then Escape
// or a window-close request.

#include <cstdint>
#include <vector>

#include "interlude_support.h"

// A small deterministic generator.
struct Lcg {
    std::uint64_t state;
    int below(int n);
};

struct RandomInput {
    std::vector<Scripted> script;  // in time order
    Millis leaveAt;                // when Escape comes, or -1
    Millis closeAt;                // when the window is closed, or -1
};

// Input for a match of at most `length` ms from `seed`. With `mayEnd`, about
// one match in four is left with Escape and one in six is closed, each at a
// random moment.
RandomInput randomInput(std::uint64_t seed, Millis length, bool mayEnd);
