#pragma once
// The generator's own seeded random numbers (splitmix64), so every build
// paints and plays the same bytes.

#include <cstdint>

struct Rng {
    std::uint64_t state;
};

inline std::uint64_t nextBits(Rng& rng) {
    std::uint64_t z = (rng.state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A number in [0, 1).
inline double nextUnit(Rng& rng) {
    return static_cast<double>(nextBits(rng) >> 11) * 0x1.0p-53;
}

// A whole number in [0, n).
inline int nextInt(Rng& rng, int n) {
    return static_cast<int>(nextBits(rng) % static_cast<std::uint64_t>(n));
}
