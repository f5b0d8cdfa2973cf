#pragma once
// Match input: keys, gamepads and mouse buttons are recorded in the match's
// device state, and the two control sets are worked out from it by the
// match's layout (control/layout.h). Escape ends the match, p pauses it,
// closing the window ends the program.

#include <SDL.h>

#include "platform/clock.h"
#include "sim/records.h"

// What an event asks of the match beyond its control flags.
enum class MatchRequest { kNone, kPause, kLeave, kQuit };

// Applies one event to the device state and the control sets.
MatchRequest handleMatchEvent(ma* m, const SDL_Event* event);

// Takes every pending event. Shows the pause screen on p and returns how long
// it lasted (0 when there was no pause), so the match clock can skip it. Sets
// m->done on Escape or a window-close request (which also raises the quit flag).
Millis eventStep(ma* m, SDL_Surface* sprite_hud, SDL_Surface* screen);

// How many gamepads are connected now.
int padsConnected();
// Opens the first kPadMax gamepads for a match; returns how many are connected.
int openPads();
void closePads();

// Fills d with the devices' real state: the keyboard, the mouse buttons and
// the open gamepads. d holds the state seen last, which the sticks' dead zone
// needs. Tests swap in their own reader; null goes back to SDL's.
using DeviceReader = void (*)(DeviceState* d);
void controlsUseDevices(DeviceReader reader);

// Re-reads every device and rewrites the human players' control sets, so a
// key or stick let go (or pressed) during an interlude leaves no fighter
// walking on its own.
void resyncControls(ma* m);
