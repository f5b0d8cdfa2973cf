#pragma once
// The match's sounds: what the rules marked during a tick, played after it.

#include "sim/records.h"

// Plays an effect for each SoundEvent bit raised in m->sons, then clears them.
void playMatchSounds(ma* m);
