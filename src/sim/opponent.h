#pragma once
// Drives player 0 for the computer in a one-player match: runs at the start of
// every tick and presses player 0's buttons as a person with a gamepad would.

#include "sim/records.h"

void opponentStep(ma* m);
