#pragma once
// The panels drawn over the arena while the match stands still: the quiz's
// countdown and reveal, the pause and the end of the match. Each is drawn
// from the match state alone, over the frame of that state.

#include <SDL.h>

#include "sim/records.h"

// Width of a countdown bar `elapsed` ticks into a countdown of `length`
// ticks: 80 at the start, down to 0 as the time runs out.
int barWidth(int elapsed, int length);

// The panel of the match's phase (nothing in play; the end's once it is
// over), over what the screen holds.
void drawInterlude(const ma* m, SDL_Surface* sprite_hud, SDL_Surface* screen);

// The parts, for the replay and its tests: the panel at (240, 204) and a
// text in the small font.
void drawPanel(SDL_Surface* sprite_hud, SDL_Surface* screen);
void drawSmall(const char* text, int x, int y, SDL_Surface* screen);
