#pragma once
// The minute quiz: a two-choice question over the frozen arena, answered by
// both players at once.

#include <SDL.h>

#include "control/devices.h"
#include "match/records.h"

// Stops the match for one question from "lv/question", then rewards or
// punishes both players. Each player answers with the strike (1) or throw (2)
// control of the match's layout. Returns at once, changing nothing, when the
// file is missing or short.
void questC(pa* playeur, SDL_Surface* sprite_hud, SDL_Surface* screen, Layout layout);
