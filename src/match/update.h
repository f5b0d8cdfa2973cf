#pragma once
// One tick of the rules, apart from any drawing: the computer's step, the item
// pass, the player pass and the depth order. It calls no SDL function, so a
// match runs without a screen (replays, the soak, the benchmarks).

#include "match/records.h"

void matchUpdate(ma* m);

// Orders ordrD so the fighter lower on the screen is drawn last; a tie keeps
// player 1 in front.
void depthSort(ma* m);
