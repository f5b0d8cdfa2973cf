#pragma once
// A recorded match played again in the window at its own pace, 60 ticks a
// second, drawn from its state as the match screen draws it: the quizzes with
// their questions and the players' answers, the pauses (a long one is cut to
// two seconds), and the end screen when the match ran its five minutes.
// Escape or closing the window stops it; F11 switches fullscreen.

#include "draw/frame.h"
#include "replay/replay.h"
#include "replay/replay_run.h"
#include "screens/pace.h"

struct ReplayScreen {
    ReplayRun run;
    MatchSheets sheets;
    Pace pace;
    int shown;  // what the picture last drawn shows (screens/pace.h)
    bool stop;  // Escape was pressed
};

void startReplayScreen(ReplayScreen* s, const Replay* replay, const MatchSheets* sheets);

// Takes the events, runs the ticks that are due and shows them. False once
// the replay is over: its end reached, Escape, or the window closed.
bool replayPass(ReplayScreen* s);
