#include "sim/player.h"

#include "sim/attack.h"

namespace {

constexpr int kStep = 4;  // pixels a fighter walks each tick
constexpr int kStandingFrame = 1;
constexpr int kStrikePose = 4;

bool anyDirectionPressed(const ma* m, int i) {
    return controlPressed(m, i, kButtonUp) || controlPressed(m, i, kButtonDown) ||
           controlPressed(m, i, kButtonLeft) || controlPressed(m, i, kButtonRight);
}

void regainEnergy(pa* p) {
    if (p->vig <= 39) {
        ++p->vig;
    }
}

// The token, when one is held, goes to the other fighter with 10 points.
void passTokenOn(ma* m, int i) {
    const int other = (i + 1) % 2;
    m->playeurS[i].bonus = 0;
    m->playeurS[other].bonus = 1;
    m->playeurS[other].score += 10;
    for (it& slot : m->itemS) {
        if (slot.type == 2) {
            slot.dir.x = static_cast<std::int16_t>(kTokenShownX[other]);
            slot.dir.y = kTokenShownY;
            break;
        }
    }
}

void dieAndRespawn(ma* m, int i) {
    pa* p = &m->playeurS[i];
    if (p->pv > 0 && p->pv <= 100) {
        return;
    }
    m->sons |= kSoundDeath;
    p->pv = 80;
    p->dir.x = static_cast<std::int16_t>(p->orix);
    p->dir.y = static_cast<std::int16_t>(p->oriy);
    p->score = p->score > 10 ? p->score - 10 : 0;
    if (p->bonus == 1) {
        passTokenOn(m, i);
    }
}

// Walking frames run 1, 2, 3, 0, 1 ...: the first change on the first walking
// tick, then one every tenth.
void animate(ma* m, int i) {
    pa* p = &m->playeurS[i];
    if (anyDirectionPressed(m, i)) {
        ++p->posMov;
    } else {
        p->posMov = 0;
        p->posSrc = kStandingFrame;
    }
    if (p->posMov != 0 && (p->posMov == 1 || p->posMov % 10 == 0)) {
        p->posSrc = p->posSrc > 2 ? 0 : p->posSrc + 1;
    }
}

void coolDown(pa* p) {
    if (p->tmpA1 > 0) {
        --p->tmpA1;
    }
    if (p->tmpA2 > 0) {
        --p->tmpA2;
    }
}

bool blockedAt(const ma* m, const pa* p, int dx, int dy) {
    pa trial = *p;
    trial.dir.x = static_cast<std::int16_t>(trial.dir.x + dx);
    trial.dir.y = static_cast<std::int16_t>(trial.dir.y + dy);
    for (int k = 0; k < m->objNbr; ++k) {
        const ob* obstacle = &m->objetS[k];
        if (footprintOverlaps(&trial, &obstacle->dir, obstacle->sour.w, obstacle->sour.h)) {
            return true;
        }
    }
    return false;
}

// Which of the four 4-pixel steps would put the footprint into an obstacle.
void probeObstacles(ma* m, int i) {
    const pa* p = &m->playeurS[i];
    m->testcol[0] = blockedAt(m, p, 0, kStep) ? 1 : 0;
    m->testcol[1] = blockedAt(m, p, 0, -kStep) ? 1 : 0;
    m->testcol[2] = blockedAt(m, p, -kStep, 0) ? 1 : 0;
    m->testcol[3] = blockedAt(m, p, kStep, 0) ? 1 : 0;
}

// Down wins over up and left over right; the fighter faces the horizontal
// way when walking diagonally, and turns even when blocked.
void walk(ma* m, int i) {
    pa* p = &m->playeurS[i];
    if (p->posSrc == kStrikePose) {
        return;
    }
    if (controlPressed(m, i, kButtonDown)) {
        if (m->testcol[0] != 1) {
            p->dir.y = static_cast<std::int16_t>(p->dir.y + kStep);
        }
        p->sour.y = 0;
    } else if (controlPressed(m, i, kButtonUp)) {
        if (m->testcol[1] != 1) {
            p->dir.y = static_cast<std::int16_t>(p->dir.y - kStep);
        }
        p->sour.y = 384;
    }
    if (controlPressed(m, i, kButtonLeft)) {
        if (m->testcol[2] != 1) {
            p->dir.x = static_cast<std::int16_t>(p->dir.x - kStep);
        }
        p->sour.y = 128;
    } else if (controlPressed(m, i, kButtonRight)) {
        if (m->testcol[3] != 1) {
            p->dir.x = static_cast<std::int16_t>(p->dir.x + kStep);
        }
        p->sour.y = 256;
    }
}

// Keeps the fighter's whole cell between y 41 and 601 and x 32 and 769.
void clampToArena(pa* p) {
    if (p->dir.y + p->sour.h <= 168) {
        p->dir.y = static_cast<std::int16_t>(169 - p->sour.h);
    }
    if (p->dir.y + p->sour.h > 601) {
        p->dir.y = static_cast<std::int16_t>(601 - p->sour.h);
    }
    if (p->dir.x <= 31) {
        p->dir.x = 32;
    }
    if (p->dir.x + p->sour.w > 769) {
        p->dir.x = static_cast<std::int16_t>(769 - p->sour.w);
    }
}

}  // namespace

void updatePlayer(ma* m, int i) {
    pa* p = &m->playeurS[i];
    m->ordrD[i] = i;
    regainEnergy(p);
    dieAndRespawn(m, i);
    if (p->bonus == 1 && p->vig > 39) {
        p->vig = 39;  // the token holder can never afford a throw
    }
    animate(m, i);
    strikeStep(m, i);
    throwStep(m, i);
    coolDown(p);
    probeObstacles(m, i);
    walk(m, i);
    clampToArena(p);
    p->sour.x = static_cast<std::int16_t>(320 * i + p->sour.w * p->posSrc);
}

void playerPass(ma* m) {
    for (int i = 0; i < m->nbplayeur; ++i) {
        updatePlayer(m, i);
    }
}
