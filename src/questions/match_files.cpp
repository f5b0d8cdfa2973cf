/*
 * Builds a match's setup from the level and question files. setupFromFiles first stores the seed
 * and the number of questions, because readSetupQuestions deals its cards from those two; the
 * arena's records are added last.
 */
#include "questions/match_files.h"

#include <cstdlib>

#include "platform/files.h"
#include "questions/question.h"
#include "sim/deck.h"

namespace {

constexpr std::size_t kRecordSize = 5;

}  // namespace

void readArenaFrom(MatchSetup* setup, int fd) {
    // A record "03-27" gives 3, as atoi stops at the '-', then 27 from the fourth character on.
    char tmp[6] = {};
    while (readAtMost(fd, tmp, kRecordSize) == static_cast<long>(kRecordSize)) {
        // tmp[5] stays 0, so neither number runs past its record.
        addArenaRecord(setup, atoi(tmp), atoi(tmp + 3));
    }
}

void readArena(MatchSetup* setup, const char* name) {
    const int fd = openToRead(name);
    if (fd < 0) {
        return;
    }
    readArenaFrom(setup, fd);
    closeRead(fd);
}

void readSetupQuestions(MatchSetup* setup, const char* path) {
    const int fd = openToRead(path);
    // Each slot is written even without a file or any cards: it then holds an empty question
    // marked as not held.
    for (int k = 0; k < kQuizzesPerMatch; ++k) {
        setup->questions[k] = Question{};
        const long card =
            setup->questionCount > 0 ? deckCard(setup->seed, k, setup->questionCount) : -1;
        setup->questionHeld[k] =
            fd >= 0 && readQuestionFrom(fd, card, &setup->questions[k]) ? 1 : 0;
    }
    closeRead(fd);
}

MatchSetup setupFromFiles(int players, std::uint64_t seed, const char* level,
                          const char* questions) {
    MatchSetup setup = emptySetup(players, seed, questionCount(questions));
    readSetupQuestions(&setup, questions);
    readArena(&setup, level);
    return setup;
}
