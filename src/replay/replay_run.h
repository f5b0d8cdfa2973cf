#pragma once
// Plays a replay's match again, step by step, with the match's own rules: the
// same tick, the same counted seconds and the quizzes settled from the
// recorded answers. No SDL call: the window's playback draws between steps,
// the headless one just runs them.

#include "replay/replay.h"

struct ReplayRun {
    const Replay* replay;
    const std::uint8_t* at;  // the next event
    std::uint32_t nextTick;  // the tick the next event comes before
    std::uint32_t ticks;     // ticks run so far
    int flags;               // the control sets as last recorded
    ma m;
    QuizOutcome quiz;  // the last quiz, once kQuiz is returned
    Millis pause;      // the last pause's length, once kPause is returned
    bool timeUp;       // the fifth minute was counted
};

enum class ReplayStep { kTick, kSecond, kQuiz, kPause, kEnd };

// Sets the match up as the recording started it.
void startReplayRun(ReplayRun* run, const Replay* replay);

// Runs the next tick or applies the next recorded event, and says which.
// After kEnd the run stays at its end.
ReplayStep replayStep(ReplayRun* run);

// Runs the whole match at once; the final state is in run->m.
void runReplayToEnd(ReplayRun* run, const Replay* replay);
