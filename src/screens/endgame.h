#pragma once
// The end-of-match screen: names the leader (or a tie) for four seconds.

#include <SDL.h>

#include "sim/records.h"

// Always returns 0.
int endGame(pa* playeur, SDL_Surface* sprite_hud, SDL_Surface* screen);
