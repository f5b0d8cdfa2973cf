#include "replay/replay_run.h"

#include "questions/question.h"
#include "sim/level.h"
#include "sim/update.h"

namespace {

// The recording is checked before a run starts, so reading it cannot fail.
std::uint32_t varint(const std::uint8_t** at) {
    std::uint32_t v = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t b = *(*at)++;
        v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) {
            return v;
        }
    }
}

int signedVarint(const std::uint8_t** at) {
    const std::uint32_t v = varint(at);
    return (v & 1) != 0 ? -static_cast<int>(v >> 1) - 1 : static_cast<int>(v >> 1);
}

void setControls(ma* m, int flags) {
    for (int c = 0; c < 6; ++c) {
        m->joueurclavHBGD[c] = (flags >> c & 1) != 0 ? 0 : 1;
        m->joueurmanHBGD[c] = (flags >> (6 + c) & 1) != 0 ? 0 : 1;
    }
}

}  // namespace

void startReplayRun(ReplayRun* run, const Replay* replay) {
    run->replay = replay;
    run->at = replay->events;
    run->ticks = 0;
    run->flags = 0;
    run->quiz = QuizOutcome{false, {0, 0}, 0};
    run->pause = 0;
    run->timeUp = false;
    initMatch(&run->m, replay->nbplay);
    const std::uint8_t* level = replay->levelRecords;
    for (int k = 0; k < replay->levelCount; ++k) {
        const int type = signedVarint(&level);
        const int cell = signedVarint(&level);
        placeLevelRecord(&run->m, type, cell);
    }
    setControls(&run->m, 0);
    const std::uint8_t* at = run->at;
    run->nextTick = varint(&at) >> 3;  // each event's tick counts from the one before
}

namespace {

enum Kind : std::uint32_t { kControls = 0, kSecond = 1, kQuiz = 2, kPause = 3, kEnd = 4 };

ReplayStep applyQuiz(ReplayRun* run) {
    const std::uint8_t answers = *run->at++;
    const std::uint8_t goodrep = *run->at++;
    run->quiz.settled = (answers & 1) != 0;
    run->quiz.answers[0] = answers >> 1 & 3;
    run->quiz.answers[1] = answers >> 3 & 3;
    run->quiz.goodrep = goodrep;
    if (run->quiz.settled) {
        applyQuizResults(run->m.playeurS, run->quiz.answers, run->quiz.goodrep);
    }
    return ReplayStep::kQuiz;
}

// Applies one event whose head has been read.
ReplayStep applyEvent(ReplayRun* run, std::uint32_t kind) {
    switch (kind) {
        case kControls:
            run->flags = static_cast<int>(varint(&run->at));
            setControls(&run->m, run->flags);
            return ReplayStep::kTick;
        case kSecond:
            countSecond(&run->m);
            if (rollMinute(&run->m) == MinuteEnd::kMatchOver) {
                run->timeUp = true;
            }
            return ReplayStep::kSecond;
        case kQuiz:
            return applyQuiz(run);
        case kPause:
            run->pause = static_cast<Millis>(varint(&run->at));
            return ReplayStep::kPause;
        default:
            return ReplayStep::kEnd;
    }
}

}  // namespace

ReplayStep replayStep(ReplayRun* run) {
    for (;;) {
        if (run->at == nullptr) {
            return ReplayStep::kEnd;
        }
        if (run->ticks < run->nextTick) {
            setControls(&run->m, run->flags);
            matchUpdate(&run->m);
            ++run->ticks;
            return ReplayStep::kTick;
        }
        const std::uint32_t kind = varint(&run->at) & 7;
        const ReplayStep step = applyEvent(run, kind);
        if (kind == kEnd) {
            run->at = nullptr;
            return ReplayStep::kEnd;
        }
        const std::uint8_t* next = run->at;
        run->nextTick += varint(&next) >> 3;
        if (kind != kControls) {  // a change of controls shows nothing by itself
            return step;
        }
    }
}

void runReplayToEnd(ReplayRun* run, const Replay* replay) {
    startReplayRun(run, replay);
    while (replayStep(run) != ReplayStep::kEnd) {
    }
}
