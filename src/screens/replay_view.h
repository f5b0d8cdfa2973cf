#pragma once
// A recorded match played again in the window at its own pace: 60 ticks a
// second, each quiz shown with the recorded answers, each pause as a pause
// screen, and the end screen when the match ran its five minutes. Escape or
// closing the window stops it.

#include "draw/frame.h"
#include "replay/replay.h"

void playReplay(const Replay* replay, const MatchSheets* sheets);
