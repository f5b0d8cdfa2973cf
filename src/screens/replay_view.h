#pragma once
// A recorded match played again in the window at its own pace, 60 ticks a
// second, drawn from its state as the match screen draws it: the quizzes with
// their questions and the players' answers, the pauses (a long one is cut to
// two seconds), and the end screen when the match ran its five minutes.
// Escape or closing the window stops it; F11 switches fullscreen.

#include "draw/frame.h"
#include "replay/replay.h"

void playReplay(const Replay* replay, const MatchSheets* sheets);
