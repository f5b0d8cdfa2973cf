/*
 * Runs one tick of play in a fixed order and keeps the match clock, all in the match record it is
 * given.
 */
#include "sim/update.h"

#include "sim/attack.h"
#include "sim/opponent.h"
#include "sim/player.h"

void matchUpdate(ma* m) {
    if (m->ia == 1) {
        opponentStep(m);
    }
    itemPass(m);
    playerPass(m);
    depthSort(m);
}

void countSecond(ma* m) {
    ++m->timeS[0];
    for (pa& p : m->playeurS) {
        if (p.bonus == 1) {
            ++p.score;
        }
    }
}

// Expects countSecond to have run first: at 59 nothing changes, at 60 the seconds return to 0.
MinuteEnd rollMinute(ma* m) {
    if (m->timeS[0] <= 59) {
        return MinuteEnd::kPlayOn;
    }
    m->timeS[0] = 0;
    ++m->timeS[1];
    return m->timeS[1] == kMatchMinutes ? MinuteEnd::kMatchOver : MinuteEnd::kQuiz;
}

void depthSort(ma* m) {
    bool sorted = false;
    while (!sorted) {
        sorted = true;
        for (int p = 0; p + 1 < m->nbplayeur; ++p) {
            // Strictly greater: swapping equal y values would clear sorted on each pass and never
            // end.
            if (m->playeurS[m->ordrD[p]].dir.y > m->playeurS[m->ordrD[p + 1]].dir.y) {
                const int back = m->ordrD[p + 1];
                m->ordrD[p + 1] = m->ordrD[p];
                m->ordrD[p] = back;
                sorted = false;
            }
        }
    }
}
