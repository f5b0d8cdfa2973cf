#pragma once
// The minute quiz: a two-choice question over the frozen arena, answered by
// both players at once.

#include <SDL.h>

#include "match/records.h"

// Stops the match for one question from "lv/question", then rewards or
// punishes both players. Writes the keyboard set's attack flags when player 1
// answers. Returns at once, changing nothing, when the file is missing or short.
void questC(pa* playeur, SDL_Surface* sprite_hud, SDL_Surface* screen, int* joueurclavHBGD);
