#include "replay/replay_run.h"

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
    buildMatch(replay->setup, &run->m);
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
