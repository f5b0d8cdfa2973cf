#pragma once
// What the match screen and the replay's window share: ticks at a steady 60
// a second on the game's clock, and the picture drawn from the state only
// when it can have changed.

#include "draw/frame.h"
#include "platform/clock.h"

struct Pace {
    Millis base;
    long ticks;  // ticks run since base
};

constexpr int kMaxTicksBehind = 4;  // beyond this a stall is forgiven, not caught up

Pace startPace();

// Whether the next tick is due now. After a stall of more than
// kMaxTicksBehind ticks the pace starts again from now: the match slows down
// rather than rush through what it missed.
bool tickDue(Pace* pace);

// The same for passes that come seldom (a hidden page's, about once a
// second): up to `mostBehind` ticks missed are still due.
bool tickDueWithin(Pace* pace, int mostBehind);

// Counts a tick as run.
void tickRan(Pace* pace);

// Milliseconds until the next tick is due (zero or less: due now).
Millis untilNextTick(const Pace* pace);

// Sleeps until the next tick is due.
void waitForTick(const Pace* pace);

// Draws the match as it stands and presents it, unless it shows a still
// interlude already on screen (`shown` keeps what was drawn last; -1 at first).
void showMatch(const ma* m, const MatchSheets* sheets, int* shown);
