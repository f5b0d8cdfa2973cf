#pragma once
// What the quiz, pause and end screens share: the panel they draw over the
// frozen arena, their small-font texts, the shrinking bar, the frame pacing
// and the watch for a window-close request.

#include <SDL.h>

#include "platform/clock.h"

// Keys both sheets an interlude draws from (the HUD sheet and the small font).
void keyInterludeSheets(SDL_Surface* sprite_hud);

// The interlude panel, at (240, 204) over whatever the screen holds.
void drawPanel(SDL_Surface* sprite_hud, SDL_Surface* screen);

// A text in the small font.
void drawSmall(const char* text, int x, int y, SDL_Surface* screen);

// Width of a countdown bar `elapsed` ms into a countdown of `length` ms: 80 at
// the start, down to 0 as the time runs out.
int barWidth(Millis elapsed, Millis length);

// The countdown bar at (367, 228), black, 10 high.
void drawCountdownBar(SDL_Surface* screen, int j);

// Interludes draw about 60 frames a second: sleeps until frame `frame`
// (counted from 1) of a screen that started at `start` is over.
void waitNextFrame(Millis start, int frame);

// Takes a window-close request off the queue and raises the quit request,
// leaving every other event queued. True when there was one.
bool quitArrived();

// Holds the screen still for ms milliseconds, leaving the queue alone but for
// a window-close request, which ends the hold at once (false).
bool holdUnlessQuit(Millis ms);
