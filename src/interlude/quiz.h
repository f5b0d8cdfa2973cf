#pragma once
// The minute quiz: a two-choice question over the frozen arena, answered by
// both players at once.

#include <SDL.h>

#include "control/devices.h"
#include "interlude/deck.h"
#include "match/records.h"

// Stops the match for the deck's next question from the question file
// (questionFile()), then rewards or punishes both players. Each player answers
// with the strike (1) or throw (2) control of the match's layout. Returns at
// once, changing nothing but the deck, when the file does not hold the record
// drawn.
void questC(pa* playeur, SDL_Surface* sprite_hud, SDL_Surface* screen, Layout layout,
            QuizDeck* deck);
