/*
 * Converts between a MatchSetup and the Start packet, in both directions. Packing keeps only what
 * fits: level records out of range or over the limit are skipped, and questions stop at the first
 * one not held or refused. Unpacking replays the records into an empty setup.
 */
#include "net/match_start.h"

#include "questions/question.h"
#include "questions/question_text.h"

namespace {

bool levelField(int value) {
    return value >= 0 && value <= kLevelFieldMax;
}

// A skipped record leaves no gap: levelCount moves only on a write, so the next record takes that
// slot.
void addRecord(Start* s, int type, int cell) {
    if (s->levelCount < kLevelRecordMax && levelField(type) && levelField(cell)) {
        s->level[s->levelCount++] =
            LevelRecord{static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(cell)};
    }
}

}  // namespace

Start startFromSetup(const MatchSetup& setup, std::uint32_t session, int inputDelay) {
    Start s{};
    s.session = session;
    s.seed = setup.seed;
    s.inputDelay = static_cast<std::uint8_t>(inputDelay);
    ArenaRecord records[kArenaRecordMax];
    const int count = arenaRecords(setup, records);
    for (int k = 0; k < count; ++k) {
        addRecord(&s, records[k].type, records[k].cell);
    }
    for (int k = 0; k < kMatchQuestionMax && k < kQuizzesPerMatch && setup.questionHeld[k] != 0;
         ++k) {
        recordOfQuestion(setup.questions[k], s.questions[k]);
        if (recordProblem(s.questions[k]) != nullptr) {
            break;  // the guest would refuse it: the match asks the ones before
        }
        // Raised only after the check: a problem at k = 2 leaves the count at 2, so questions 0
        // and 1 stay.
        s.questionCount = static_cast<std::uint8_t>(k + 1);
    }
    return s;
}

MatchSetup setupFromStart(const Start& s) {
    MatchSetup setup = emptySetup(2, s.seed, s.questionCount);
    for (int k = 0; k < s.levelCount && k < kLevelRecordMax; ++k) {
        addArenaRecord(&setup, s.level[k].type, s.level[k].cell);
    }
    for (int k = 0; k < s.questionCount && k < kMatchQuestionMax && k < kQuizzesPerMatch; ++k) {
        setup.questions[k] = questionOfRecord(s.questions[k]);
        setup.questionHeld[k] = 1;
    }
    return setup;
}
