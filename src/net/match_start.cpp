#include "net/match_start.h"

#include <cstring>

#include "questions/question_text.h"

namespace {

bool levelField(int value) {
    return value >= 0 && value <= kLevelFieldMax;
}

void addRecord(Start* s, int type, int cell) {
    if (s->levelCount < kLevelRecordMax && levelField(type) && levelField(cell)) {
        s->level[s->levelCount++] =
            LevelRecord{static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(cell)};
    }
}

// The question file's record for a question read from it.
void questionRecord(const Question& q, char* record) {
    std::memset(record, ' ', kQuestionBytes);
    std::memcpy(record, q.str, strnlen(q.str, kQuestionLength));
    record[kQuestionLength] =
        static_cast<char>('0' + (q.goodrep >= 0 && q.goodrep <= 9 ? q.goodrep : 0));
    std::memcpy(record + 34, q.rep1, strnlen(q.rep1, kAnswerLength));
    std::memcpy(record + 41, q.rep2, strnlen(q.rep2, kAnswerLength));
    record[kQuestionBytes - 1] = '\n';
}

}  // namespace

Start startFromSetup(const MatchSetup& setup, std::uint32_t session, int inputDelay) {
    Start s{};
    s.session = session;
    s.seed = setup.seed;
    s.inputDelay = static_cast<std::uint8_t>(inputDelay);
    for (int k = 0; k < setup.obstacleCount && k < kObjetMax; ++k) {
        addRecord(&s, setup.obstacles[k].type, setup.obstacles[k].cell);
    }
    if (setup.token) {
        addRecord(&s, kTokenType, setup.tokenCell);
    }
    for (int k = 0; k < kMatchQuestionMax && k < kQuizzesPerMatch && setup.questionHeld[k] != 0;
         ++k) {
        questionRecord(setup.questions[k], s.questions[k]);
        if (recordProblem(s.questions[k]) != nullptr) {
            break;  // the guest would refuse it: the match asks the ones before
        }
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
        const char* record = s.questions[k];
        Question* q = &setup.questions[k];
        std::memcpy(q->str, record, kQuestionLength);
        q->goodrep = record[kQuestionLength] - '0';
        std::memcpy(q->rep1, record + 34, kAnswerLength);
        std::memcpy(q->rep2, record + 41, kAnswerLength);
        setup.questionHeld[k] = 1;
    }
    return setup;
}
