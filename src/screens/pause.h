#pragma once
// The pause screen: a panel over the frozen arena until the space bar.

#include <SDL.h>

void pause(SDL_Surface* sprite_hud, SDL_Surface* screen);
