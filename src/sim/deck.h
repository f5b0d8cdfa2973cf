#pragma once
// The order the quiz asks its questions in. The run shuffles the question file
// once, from a seed taken at start-up (questions/shuffle.h); each match then
// deals the next stretch of that shuffle, so no question comes back before
// every other one has been asked. A match's draw depends on its seed alone
// (and the file's record count): the same seed asks the same questions in the
// same order.

#include <cstdint>

constexpr int kQuizzesPerMatch = 4;  // after minutes 1 to 4

// One match's deck: plain data in the match record, nothing on the heap.
struct QuizDeck {
    std::uint64_t seed;  // the match seed: shuffle key (high half), place in the run (low half)
    long count;          // records in the question file when the match began
    int asked;           // questions drawn so far this match
};

// The record asked as card `position` of the deck dealt from `seed` over
// `count` records (count > 0). Positions 0 to count - 1 reach every record
// once; later positions go round again in the same order.
long deckCard(std::uint64_t seed, long position, long count);

QuizDeck dealDeck(std::uint64_t seed, long count);

// The record for the next question, or -1 when the file held none.
long drawCard(QuizDeck* deck);

// A 64-bit mix with every output bit hanging on every input bit.
std::uint64_t splitMix(std::uint64_t x);
