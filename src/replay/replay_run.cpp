#include "replay/replay_run.h"

#include "sim/level.h"
#include "sim/step.h"

namespace {

void readHead(ReplayRun* run) {
    const std::uint32_t head = run->events.varint();
    run->nextTick += head >> kKindBits;
    run->kind = head & ((1u << kKindBits) - 1);
}

}  // namespace

void startReplayRun(ReplayRun* run, const Replay* replay) {
    run->replay = replay;
    run->events = ByteReader{replay->events, replay->events + replay->eventBytes, false};
    run->nextTick = 0;
    run->ticks = 0;
    run->input = TickInput{};
    run->ended = false;
    initMatch(&run->m, replay->nbplay);
    ByteReader level{replay->levelRecords, replay->events, false};
    for (int k = 0; k < replay->levelCount; ++k) {
        const int type = level.zigzag();
        const int cell = level.zigzag();
        placeLevelRecord(&run->m, type, cell);
    }
    run->m.deck = dealDeck(replay->seed, replay->questionCount);
    for (int k = 0; k < kQuizzesPerMatch; ++k) {
        run->m.questions[k] = replay->questions[k];
        run->m.questionHeld[k] = replay->questionHeld[k];
    }
    readHead(run);
}

bool replayStep(ReplayRun* run) {
    // A replay is checked before it runs; a reader gone bad all the same
    // (a caller's own bytes) ends the run rather than read on.
    while (!run->ended && run->ticks == run->nextTick) {
        if (run->kind != kEventInput || run->events.bad) {
            run->ended = true;
            break;
        }
        run->input.buttons[0] = static_cast<std::uint8_t>(run->events.byte());
        run->input.buttons[1] = static_cast<std::uint8_t>(run->events.byte());
        readHead(run);
    }
    if (run->ended) {
        return false;
    }
    matchStep(&run->m, run->input);
    ++run->ticks;
    return true;
}

void runReplayToEnd(ReplayRun* run, const Replay* replay) {
    startReplayRun(run, replay);
    while (replayStep(run)) {
    }
}
