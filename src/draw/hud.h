#pragma once
// The match HUD: both players' panels with badge, score, health and energy
// bars, and the match clock between them.

#include <SDL.h>

#include "sim/records.h"

void drawhud(const pa* playeur, SDL_Surface* sprite_typo, SDL_Surface* sprite_hud,
             SDL_Surface* screen, const int* timeS);
