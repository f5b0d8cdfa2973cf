#pragma once
// The command line's replays: checked before anything else starts, played
// headless (scores and digest on standard output) or handed to the window.

#include <cstdint>

#include "replay/replay.h"

// Loads the replay at `path` into static storage. On failure prints one line
// saying why and returns null; the program then ends with status 2.
const Replay* openReplay(const char* path);

// Plays the replay with no window and prints the final scores, the clock and
// the digest of the final state. Returns the program's exit status: 0, 2 when
// the file cannot be played, 1 when the match does not come to the end it
// recorded.
int replayHeadless(const char* path);
