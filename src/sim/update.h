#pragma once
// One tick of play, with the fighters' controls already written: the computer's
// step, the item pass, the player pass and the depth order. The step
// (sim/step.h) runs it in the play phase.

#include "sim/records.h"

void matchUpdate(ma* m);

// A counted second of play: the clock moves on and every token holder scores.
void countSecond(ma* m);

// What a counted second leads to once the clock reads 60 seconds.
enum class MinuteEnd { kPlayOn, kQuiz, kMatchOver };

// Carries 60 counted seconds over into a minute: the fifth ends the match, the
// others stop it for a quiz.
MinuteEnd rollMinute(ma* m);

// Orders ordrD so the fighter lower on the screen is drawn last; a tie keeps
// player 1 in front.
void depthSort(ma* m);
