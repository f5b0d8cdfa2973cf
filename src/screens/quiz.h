#pragma once
// The minute quiz: a two-choice question over the frozen arena, answered by
// both players at once.

#include <SDL.h>

#include "input/devices.h"
#include "sim/deck.h"
#include "sim/records.h"

// What one quiz came to: whether its results were applied, each player's
// answer (0 none) and the right answer's number. Enough to settle it again
// without the question file.
struct QuizOutcome {
    bool settled;
    int answers[2];
    int goodrep;
};

// Stops the match for the deck's next question from the question file
// (questionFile()), then rewards or punishes both players. Each player answers
// with the strike (1) or throw (2) control of the match's layout. Returns at
// once, changing nothing but the deck, when the file does not hold the record
// drawn.
QuizOutcome questC(pa* playeur, SDL_Surface* sprite_hud, SDL_Surface* screen, Layout layout,
                   QuizDeck* deck);
