#pragma once
// The computer opponent's coarse map of the arena: three uneven columns and
// six uneven rows, zone = 3 * row + column.

#include "sim/records.h"

// The zone (0..17) of fighter `playeur` among the two records at playeurX.
int getZone(int playeur, pa* playeurX);
