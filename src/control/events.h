#pragma once
// Match input: the keyboard drives player 1's set, the joystick hat and
// buttons and the mouse buttons drive player 0's set. Escape ends the match,
// p pauses it, closing the window ends the program.

#include <SDL.h>

#include "app/clock.h"
#include "match/records.h"

// What an event asks of the match beyond its control flags.
enum class MatchRequest { kNone, kPause, kLeave, kQuit };

// Applies one event to the control sets.
MatchRequest handleMatchEvent(ma* m, const SDL_Event* event);

// Takes every pending event. Shows the pause screen on p and returns how long
// it lasted (0 when there was no pause), so the match clock can skip it. Sets
// m->done on Escape or a window-close request (which also raises the quit flag).
Millis eventStep(ma* m, SDL_Surface* sprite_hud, SDL_Surface* screen);

// Sets the keyboard set from the keyboard's real state, so a key pressed or
// released during an interlude leaves no fighter walking on its own.
void readKeyboardSet(int* joueurclavHBGD, const Uint8* keys);
void resyncKeyboard(int* joueurclavHBGD);
