#pragma once
// Fixtures for match tests: a fresh match with fighters placed by hand.

#include "sim/records.h"

// A two-player match with no obstacles and no token, both fighters standing
// at the given positions with full energy.
inline ma arenaWith(int x0, int y0, int x1, int y1) {
    ma m;
    initMatch(&m, 2);
    m.playeurS[0].dir.x = static_cast<std::int16_t>(x0);
    m.playeurS[0].dir.y = static_cast<std::int16_t>(y0);
    m.playeurS[1].dir.x = static_cast<std::int16_t>(x1);
    m.playeurS[1].dir.y = static_cast<std::int16_t>(y1);
    return m;
}

// Places obstacle k's 64 x 64 box with its top-left corner at (x, y).
inline void putObstacle(ma* m, int x, int y) {
    ob* o = &m->objetS[m->objNbr++];
    o->dir = Box{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0, 0};
    o->sour = Box{0, 0, 64, 64};
}

// Presses or releases a button of fighter i's own controls.
inline void hold(ma* m, int i, Button b, bool down = true) {
    std::uint8_t* held = &m->controls[m->playeurS[i].type == 1 ? 1 : 0];
    *held = static_cast<std::uint8_t>(down ? (*held | b) : (*held & ~b));
}
