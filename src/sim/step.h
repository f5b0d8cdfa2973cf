#pragma once
// The match as a function of its inputs: one call runs one tick, 60 a second,
// from the state and the two players' inputs of that tick, and nothing else.
// No SDL call, no clock, no file and no static: replays, the rollback of
// online play and the browser's main loop all run the same ticks to the same
// state.
//
// In play every 60th tick counts a second (the token holders score), and
// every minute stops for a quiz, the fifth for the end; a tick that changes
// the phase plays nothing else. The quiz counts
// down 10 seconds while each player answers with a press of strike (1) or
// throw (2), the first answer standing; both answers, or the time running
// out, show the reveal for 2 seconds, then the results apply and play goes
// on. A press of pause holds the match until resume is pressed or released.
// The end shows the leader for 4 seconds, then the match is over. In a match
// against the computer player 0's input is not read: the computer plays it
// and never answers.

#include "sim/input.h"
#include "sim/records.h"

constexpr int kTicksPerSecond = 60;
constexpr int kQuizTicks = 10 * kTicksPerSecond;
constexpr int kQuizTickedSeconds = 3;  // the countdown's last seconds tick aloud
constexpr int kRevealTicks = 2 * kTicksPerSecond;
constexpr int kEndTicks = 4 * kTicksPerSecond;

void matchStep(ma* m, TickInput in);

// The end screen has run its course: nothing more happens.
inline bool matchOver(const ma* m) {
    return m->phase == Phase::kOver;
}
