#include "sim/deck.h"

std::uint64_t splitMix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15u;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

namespace {

// A bijection of the numbers below 2^bits, chosen by `key`: rounds of an
// addition, a multiplication by an odd number and an xor-shift, each of which
// can be undone.
std::uint64_t scramble(std::uint64_t x, std::uint32_t key, int bits) {
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    for (std::uint64_t round = 0; round < 3; ++round) {
        const std::uint64_t k = splitMix(std::uint64_t{key} << 2 | round);
        x = (x + k) & mask;
        x = (x * (k >> 32 | 1)) & mask;
        if (bits > 1) {
            x ^= x >> ((bits + 1) / 2);
        }
    }
    return x;
}

// A permutation of 0..count-1: the scramble of the smallest power of two that
// holds them, walked along until it lands below count. The walk ends because
// the scramble's cycle through x comes back to x; as count is more than half
// the power of two it takes under two steps on average.
long shuffled(long x, std::uint32_t key, long count) {
    int bits = 0;
    while ((std::uint64_t{1} << bits) < static_cast<std::uint64_t>(count)) {
        ++bits;
    }
    std::uint64_t y = static_cast<std::uint64_t>(x);
    do {
        y = scramble(y, key, bits);
    } while (y >= static_cast<std::uint64_t>(count));
    return static_cast<long>(y);
}

}  // namespace

long deckCard(std::uint64_t seed, long position, long count) {
    const auto key = static_cast<std::uint32_t>(seed >> 32);
    const std::uint64_t start = seed & 0xffffffffu;
    const auto place = static_cast<long>((start + static_cast<std::uint64_t>(position)) %
                                         static_cast<std::uint64_t>(count));
    return shuffled(place, key, count);
}

QuizDeck dealDeck(std::uint64_t seed, long count) {
    return QuizDeck{seed, count > 0 ? count : 0, 0};
}

long drawCard(QuizDeck* deck) {
    if (deck->count <= 0) {
        return -1;
    }
    return deckCard(deck->seed, deck->asked++, deck->count);
}
