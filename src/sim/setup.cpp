/*
 * Collects a match's starting data in a plain setup, lists its arena back as records, and builds
 * the first match state from it.
 */
#include "sim/setup.h"

#include "sim/level.h"

MatchSetup emptySetup(int players, std::uint64_t seed, long questionCount) {
    MatchSetup setup{};
    // Any count other than 1, such as 0 or 3, becomes a two-player match.
    setup.players = players == 1 ? 1 : 2;
    setup.seed = seed;
    setup.questionCount = questionCount;
    return setup;
}

void addArenaRecord(MatchSetup* setup, int type, int cell) {
    if (type == kTokenType) {
        setup->token = true;
        setup->tokenCell = cell;
    } else if (setup->obstacleCount < kObjetMax) {
        setup->obstacles[setup->obstacleCount++] = ArenaRecord{type, cell};
    }
}

int arenaRecords(const MatchSetup& setup, ArenaRecord out[kArenaRecordMax]) {
    int count = 0;
    for (int k = 0; k < setup.obstacleCount && k < kObjetMax; ++k) {
        out[count++] = setup.obstacles[k];
    }
    // Written last, so 66 obstacles and a token fill the 67 entries exactly.
    if (setup.token) {
        out[count++] = ArenaRecord{kTokenType, setup.tokenCell};
    }
    return count;
}

void buildMatch(const MatchSetup& setup, ma* out) {
    // Must come first: it clears the whole record, including objNbr, which the placements below
    // count up.
    initMatch(out, setup.players);
    for (int k = 0; k < setup.obstacleCount && k < kObjetMax; ++k) {
        placeLevelRecord(out, setup.obstacles[k].type, setup.obstacles[k].cell);
    }
    if (setup.token) {
        placeLevelRecord(out, kTokenType, setup.tokenCell);
    }
    out->deck = dealDeck(setup.seed, setup.questionCount);
    for (int k = 0; k < kQuizzesPerMatch; ++k) {
        const bool held = setup.questionHeld[k] != 0;
        // Blanked when not held, because matchDigest adds goodrep either way and leftovers would
        // change the digest.
        out->questions[k] = held ? setup.questions[k] : Question{};
        out->questionHeld[k] = held ? 1 : 0;
    }
}
