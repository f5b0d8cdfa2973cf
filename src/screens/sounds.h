#pragma once
// The match's sounds: what the step marked during its tick, played after it.

#include "sim/records.h"

// Plays an effect for each SoundEvent bit the last step raised in m->sons.
void playMatchSounds(const ma* m);
