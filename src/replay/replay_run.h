#pragma once
// Plays a replay's match again, tick by tick, with the match's own step and
// the recorded inputs. No SDL call: the window's playback draws between
// ticks, the headless one just runs them.

#include "platform/bytes.h"
#include "replay/replay.h"

struct ReplayRun {
    const Replay* replay;
    ByteReader events;       // at the next event's payload
    std::uint32_t kind;      // the next event's kind
    std::uint32_t nextTick;  // the tick the next event comes before
    std::uint32_t ticks;     // ticks run so far
    TickInput input;         // the input as last recorded
    bool ended;              // the end event was reached
    ma m;
};

// Sets the match up as the recording started it.
void startReplayRun(ReplayRun* run, const Replay* replay);

// Runs the next tick with its recorded input. False, running nothing, once
// the recording's end is reached.
bool replayStep(ReplayRun* run);

// Runs the whole match at once; the final state is in run->m.
void runReplayToEnd(ReplayRun* run, const Replay* replay);
