/*
 * Turns arena records into match state: the token overwrites item slot 0, while obstacles append
 * to the objetS array.
 */
#include "sim/level.h"

namespace {

// Cell 13 is column 2, row 1, so x = 176 and y = 184; w and h stay 0, as sizes come from sour.
Box gridCell(int cell) {
    return Box{static_cast<std::int16_t>(kGridX + kCell * (cell % kGridColumns)),
               static_cast<std::int16_t>(kGridY + kCell * (cell / kGridColumns)), 0, 0};
}

void placeToken(ma* m, int cell) {
    it* token = &m->itemS[0];
    token->dir = gridCell(cell);
    token->sour = Box{128, 0, 64, 64};
    token->type = 2;
    token->user = -1;
}

void placeObstacle(ma* m, int type, int cell) {
    if (m->objNbr >= kObjetMax) {
        return;
    }
    ob* obstacle = &m->objetS[m->objNbr];
    obstacle->dir = gridCell(cell);
    // Five cells per sheet row: type 7 gives x 128, y 64.
    obstacle->sour = Box{static_cast<std::int16_t>(kCell * (type % 5)),
                         static_cast<std::int16_t>(kCell * (type / 5)), kCell, kCell};
    obstacle->type = type;
    ++m->objNbr;
}

}  // namespace

void placeLevelRecord(ma* m, int type, int cell) {
    if (type == kTokenType) {
        placeToken(m, cell);
    } else {
        placeObstacle(m, type, cell);
    }
}
