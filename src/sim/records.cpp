#include "sim/records.h"

namespace {

// Spawn points lie at or beyond the arena's corners; the first tick's clamp
// pulls each fighter into its corner.
constexpr int kSpawn[2] = {0, 1000};

void initPlayer(pa* p, int i) {
    *p = pa{};
    p->orix = kSpawn[i];
    p->oriy = kSpawn[i];
    p->dir.x = static_cast<std::int16_t>(p->orix);
    p->dir.y = static_cast<std::int16_t>(p->oriy);
    p->sour = Box{static_cast<std::int16_t>(320 * i), 0, 64, 128};
    p->pv = 80;
    p->type = i;
}

}  // namespace

void initMatch(ma* m, int nbplay) {
    *m = ma{};
    m->nbplayeur = 2;
    m->ia = nbplay == 1 ? 1 : 0;
    for (it& slot : m->itemS) {
        slot.type = -1;
        slot.user = -1;
        slot.sour = Box{0, 0, 64, 64};
    }
    for (int k = 0; k < kItemMax; ++k) {
        m->shownItems[k] = m->itemS[k];  // nothing is shown before the first tick
    }
    for (int i = 0; i < 2; ++i) {
        initPlayer(&m->playeurS[i], i);
        m->ordrD[i] = i;
    }
}

bool controlPressed(const ma* m, int i, Button b) {
    return (m->controls[m->playeurS[i].type == 1 ? 1 : 0] & b) != 0;
}
