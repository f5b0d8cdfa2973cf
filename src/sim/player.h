#pragma once
// One fighter's update per tick: energy, death and respawn, animation,
// attacks, the obstacle probe, walking, the arena clamp and the frame cell.

#include "sim/records.h"

void updatePlayer(ma* m, int i);

// The player pass: both fighters, player 0 first, so what player 0 does in a
// tick is already seen by player 1's update in that tick.
void playerPass(ma* m);
