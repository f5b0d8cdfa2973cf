#include "sim/quiz.h"

#include <climits>

#include "sim/records.h"

namespace {

void settle(pa* player, bool right, int penalty, int floorFrom, int floorTo) {
    if (right) {
        player->pv = 80;
        player->score += 40;
    } else if (player->pv >= floorFrom && player->pv <= floorTo) {
        player->pv = 1;
    } else {
        player->pv -= penalty;
    }
}

}  // namespace

void applyQuizResults(pa* playeur, const int repPlay[2], int goodrep) {
    // The two fighters pay differently for a wrong answer, floors included;
    // that is how the quiz has always scored them.
    settle(&playeur[0], repPlay[0] == goodrep, 40, 2, 39);
    settle(&playeur[1], repPlay[1] == goodrep, 20, INT_MIN, 19);
}
