#pragma once
// What a match starts from, and the one place a match's first state is made
// from it. The offline match, the host's start packet, the guest and every
// replay build through buildMatch, so a rule added to the start reaches them
// all alike. The setup is read from the player's files elsewhere; here it is
// plain data.

#include <cstdint>

#include "sim/level.h"
#include "sim/records.h"

// One record of the arena: an obstacle of `type` (its cell in the obstacle
// sheet) or, for kTokenType, the bonus token, at grid cell `cell`.
struct ArenaRecord {
    int type;
    int cell;
};

struct MatchSetup {
    int players;                       // human players: 1 hands player 0 to the computer
    std::uint64_t seed;                // the match seed the quiz deck is dealt from
    long questionCount;                // the question file's records the deck is dealt over
    ArenaRecord obstacles[kObjetMax];  // in the order they were read
    int obstacleCount;
    bool token;  // the arena holds the bonus token, at tokenCell
    int tokenCell;
    // The questions this match asks, in the deck's order; a question the
    // file did not hold is not held, and the quiz skips it.
    Question questions[kQuizzesPerMatch];
    std::uint8_t questionHeld[kQuizzesPerMatch];
};

// A setup for `players` with seed and deck size, an open arena and no question.
MatchSetup emptySetup(int players, std::uint64_t seed, long questionCount);

// Adds one arena record as a level file orders them: obstacles past the 66th
// are dropped, and the last token record wins.
void addArenaRecord(MatchSetup* setup, int type, int cell);

// The setup's arena as a level file orders it, the records the replay and
// the match start carry: the obstacles in order, then the token if there is
// one. Returns how many it wrote (kObjetMax + 1 at most).
constexpr int kArenaRecordMax = kObjetMax + 1;
int arenaRecords(const MatchSetup& setup, ArenaRecord out[kArenaRecordMax]);

// The first state of the match `setup` describes.
void buildMatch(const MatchSetup& setup, ma* out);
