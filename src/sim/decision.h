#pragma once
// The computer opponent's decision: one action code per tick, the product of
// at most one direction factor (2 up, 3 down, 5 left, 7 right) and at most one
// attack factor (11 strike, 13 throw); 0 presses nothing.

#include "sim/records.h"

// The factors of an action code.
enum ActionFactor {
    kCodeUp = 2,
    kCodeDown = 3,
    kCodeLeft = 5,
    kCodeRight = 7,
    kCodeStrike = 11,
    kCodeThrow = 13,
};

// attack1/attack2 are the opponent's own cooldowns (a rule group is only tried
// at 0); type is the record the opponent plays. May set that record's bonus
// when it reaches the token window.
int iaAction(int attack1, int attack2, pa* playeurS, int type);
