#pragma once
// The minute quiz: a two-choice question over the frozen arena, answered by
// both players at once.

#include <SDL.h>

#include "interlude/deck.h"
#include "match/records.h"

// Stops the match for the deck's next question from the question file
// (questionFile()), then rewards or punishes both players. Writes the keyboard
// set's attack flags when player 1 answers. Returns at once, changing nothing
// but the deck, when the file does not hold the record drawn.
void questC(pa* playeur, SDL_Surface* sprite_hud, SDL_Surface* screen, int* joueurclavHBGD,
            QuizDeck* deck);
