/*
 * Advances a match by one tick: the computer's step when ia is 1, then items, then players.
 * Sorting comes last so that ordrD follows the positions this tick left.
 */
#include "match/update.h"

#include "control/opponent.h"
#include "match/attack.h"
#include "match/player.h"

void matchUpdate(ma* m) {
    if (m->ia == 1) {
        opponentStep(m);
    }
    itemPass(m);
    playerPass(m);
    depthSort(m);
}

void depthSort(ma* m) {
    m->booltmp = 0;
    while (m->booltmp == 0) {
        m->booltmp = 1;
        for (int p = 0; p + 1 < m->nbplayeur; ++p) {
            if (m->playeurS[m->ordrD[p]].dir.y > m->playeurS[m->ordrD[p + 1]].dir.y) {
                const int back = m->ordrD[p + 1];
                m->ordrD[p + 1] = m->ordrD[p];
                m->ordrD[p] = back;
                m->booltmp = 0;
            }
        }
    }
    m->booltmp = 0;
}
