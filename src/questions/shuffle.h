#pragma once
// Where the run's randomness enters the quiz: the question file is shuffled
// once at start-up, and every match seed comes from that shuffle.

#include <cstdint>

void shuffleQuestions(std::uint64_t runSeed);

// The seed of the next match: the run's shuffle, kQuizzesPerMatch cards on
// from the previous match's.
std::uint64_t nextMatchSeed();
