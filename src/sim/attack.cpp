#include "sim/attack.h"

namespace {

constexpr int kStrikeCost = 25;
constexpr int kThrowCost = 40;
constexpr int kStrikeCooldown = 20;
constexpr int kThrowCooldown = 60;
constexpr int kDamage = 10;
constexpr int kFlight = 8;  // pixels a projectile flies each tick

// The first free item slot, or null when all are in flight.
it* freeSlot(ma* m) {
    for (it& slot : m->itemS) {
        if (slot.type == -1) {
            return &slot;
        }
    }
    return nullptr;
}

// A new projectile's kind, direction and sheet cell by the thrower's facing row.
struct Aim {
    int type;
    int direc;
    int sourx;
};

Aim aimFor(int facingRow) {
    switch (facingRow) {
        case 128:
            return Aim{1, 1, 64};  // left
        case 256:
            return Aim{1, 0, 64};  // right
        case 384:
            return Aim{0, 1, 0};  // up
        default:
            return Aim{0, 0, 0};  // down
    }
}

bool outsideItemBand(const it* item) {
    return item->dir.x > 721 || item->dir.x < 16 || item->dir.y > 537 || item->dir.y < 57;
}

void hitPlayers(ma* m, it* slot) {
    for (int k = 0; k < 2; ++k) {
        if (slot->user == k || slot->type == -1) {
            continue;
        }
        pa* p = &m->playeurS[k];
        if (!footprintOverlaps(p, &slot->dir, slot->sour.w, slot->sour.h)) {
            continue;
        }
        if (slot->type == 2) {
            // The token goes to the fighter's corner of the HUD and stays there.
            p->bonus = 1;
            m->sons |= kSoundToken;
            slot->dir.x = static_cast<std::int16_t>(kTokenShownX[k]);
            slot->dir.y = kTokenShownY;
        } else {
            p->pv -= kDamage;
            slot->type = -1;
            m->sons |= kSoundImpact;
        }
    }
}

void fly(it* slot) {
    const int step = slot->direc == 0 ? kFlight : -kFlight;
    if (slot->type == 0) {
        slot->dir.y = static_cast<std::int16_t>(slot->dir.y + step);
    } else if (slot->type == 1) {
        slot->dir.x = static_cast<std::int16_t>(slot->dir.x + step);
    }
}

}  // namespace

bool boxesOverlap(int l1, int t1, int r1, int b1, int l2, int t2, int r2, int b2) {
    return l1 < r2 && t1 < b2 && r1 > l2 && b1 > t2;
}

bool footprintOverlaps(const pa* p, const Box* box, int w, int h) {
    return boxesOverlap(p->dir.x + 4, p->dir.y + 64, p->dir.x + 60, p->dir.y + 96, box->x, box->y,
                        box->x + w, box->y + h);
}

void strikeStep(ma* m, int i) {
    pa* p = &m->playeurS[i];
    // The pose holds a while after a strike: longer for a fighter standing still.
    const bool pose = p->tmpA1 == 0 || p->tmpA1 > 17 || (p->posMov == 0 && p->tmpA1 > 5);
    if (!controlPressed(m, i, kButtonStrike) || !pose) {
        return;
    }
    p->posSrc = 4;
    if (p->vig < kStrikeCost || p->tmpA1 != 0) {
        return;
    }
    p->tmpA1 = kStrikeCooldown;
    p->vig -= kStrikeCost;
    m->sons |= kSoundStrike;
    const int w = p->sour.w;
    const int h = p->sour.h;
    for (int j = 0; j < 2; ++j) {
        pa* target = &m->playeurS[j];
        if (j != i &&
            boxesOverlap(target->dir.x, target->dir.y, target->dir.x + w, target->dir.y + h,
                         p->dir.x, p->dir.y, p->dir.x + w, p->dir.y + h)) {
            target->pv -= kDamage;
            m->sons |= kSoundHit;
        }
    }
}

void throwStep(ma* m, int i) {
    pa* p = &m->playeurS[i];
    if (!controlPressed(m, i, kButtonThrow) || !(p->tmpA2 == 0 || p->tmpA2 > 57)) {
        return;
    }
    p->posSrc = 4;
    if (p->vig < kThrowCost || p->tmpA2 != 0) {
        return;
    }
    p->tmpA2 = kThrowCooldown;
    m->sons |= kSoundThrow;
    it* slot = freeSlot(m);
    if (slot != nullptr) {  // with every slot in flight the throw is lost
        slot->dir.x = p->dir.x;
        slot->dir.y = static_cast<std::int16_t>(p->dir.y + 16);
        const Aim aim = aimFor(p->sour.y);
        slot->sour.x = static_cast<std::int16_t>(aim.sourx);
        slot->type = aim.type;
        slot->direc = aim.direc;
        slot->user = i;
    }
    p->vig -= kThrowCost;
}

void itemPass(ma* m) {
    for (int k = 0; k < kItemMax; ++k) {
        it& slot = m->itemS[k];
        hitPlayers(m, &slot);
        if ((slot.type == 0 || slot.type == 1) && outsideItemBand(&slot)) {
            slot.type = -1;
        }
        if (slot.type != -1) {
            fly(&slot);
        }
        // A later slot's hits change only the fighters, so this is the slot
        // as the frame shows it.
        m->shownItems[k] = slot;
    }
}
