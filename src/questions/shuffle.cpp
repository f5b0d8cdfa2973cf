/*
 * Keeps one 64-bit position for the run: shuffleQuestions sets it, and nextMatchSeed hands it out,
 * then moves its low half on.
 */
#include "questions/shuffle.h"

#include "sim/deck.h"

namespace {

struct RunShuffle {
    std::uint32_t key;
    std::uint32_t next;  // where the next match starts
};

RunShuffle run{0, 0};

}  // namespace

void shuffleQuestions(std::uint64_t runSeed) {
    const std::uint64_t mixed = splitMix(runSeed);
    run = RunShuffle{static_cast<std::uint32_t>(mixed >> 32), static_cast<std::uint32_t>(mixed)};
}

std::uint64_t nextMatchSeed() {
    const std::uint64_t seed = std::uint64_t{run.key} << 32 | run.next;
    // Wraps at 2^32 without touching key.
    run.next += kQuizzesPerMatch;
    return seed;
}
