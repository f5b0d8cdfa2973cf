// The HUD sheet: the fighters' badges, their wrong- and right-answer marks,
// their status panels (dark troughs where the game fills the red health and
// yellow energy bars) and the parchment panel of the quiz, pause and end
// screens.

#include <cmath>

#include "art.h"
#include "rng.h"
#include "style.h"

namespace {

struct Colours {
    Colour armour;
    Colour trim;
    Colour cloth;
};

Colours coloursOf(int player) {
    return player == 0 ? Colours{0xC83A2E, 0xE8B040, 0x8C2230}
                       : Colours{0x2E72D8, 0xC8D8E8, 0x1E3C8C};
}

// True inside a heater shield filling (x, y, w, h): straight top and sides,
// curving to a point at the bottom.
bool inShield(double x, double y, double w, double h) {
    if (x < 0 || x >= w || y < 0 || y >= h) {
        return false;
    }
    const double u = (x + 0.5) / w * 2 - 1;
    const double v = (y + 0.5) / h;
    if (v < 0.45) {
        return true;
    }
    const double t = (v - 0.45) / 0.55;
    return std::abs(u) <= std::sqrt(std::max(0.0, 1 - t * t)) * (1 - 0.15 * t);
}

void paintBadge(Canvas& cv, int ox, int player) {
    const Colours c = coloursOf(player);
    const Ramp field = rampOf(c.armour);
    const Ramp trim = rampOf(c.trim);
    Canvas b = makeCanvas(64, 64);
    const int sx = 8;
    const int sy = 4;
    const int sw = 48;
    const int sh = 56;
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < sw; ++x) {
            if (!inShield(x, y, sw, sh)) {
                continue;
            }
            const bool rim = !inShield(x - 3, y, sw, sh) || !inShield(x + 3, y, sw, sh) ||
                             !inShield(x, y - 3, sw, sh) || !inShield(x, y + 3, sw, sh);
            const bool lit = x < sw / 2;
            Colour col;
            if (rim) {
                col = y < 2 || x < 2 ? trim.c[4] : lit ? trim.c[3] : trim.c[1];
            } else {
                // Quartered field: the fighter's colour and its darker cloth.
                const bool quarter = (x < sw / 2) == (y < sh / 2 - 2);
                col = quarter ? (lit ? field.c[3] : field.c[2])
                              : (lit ? rampOf(c.cloth).c[3] : rampOf(c.cloth).c[2]);
            }
            put(b, sx + x, sy + y, col);
        }
    }
    outline(b, kInk);
    drawTextCentred(b, player == 0 ? "0" : "1", 32, 15,
                    TextStyle{4, 4, 0, trim.c[4], trim.c[2], kInk, 0x000000});
    // Rivets on the rim.
    for (const int x : {sx + 5, sx + sw - 6}) {
        put(b, x, sy + 4, 0xFFFFFF);
        put(b, x, sy + 5, trim.c[0]);
    }
    blit(cv, b, ox, 0);
}

// The answer marks stand on a small round plate in the player's colours.
void paintMarkPlate(Canvas& m, int player) {
    const Colours c = coloursOf(player);
    fillEllipse(m, 32, 32, 27, 27, kInk);
    shadedEllipse(m, 32, 32, 26, 26, rampOf(c.trim));
    fillEllipse(m, 32, 32, 22, 22, kInk);
    fillEllipse(m, 32, 32, 21, 21, rampOf(c.cloth).c[1]);
    fillEllipse(m, 30, 30, 18, 18, rampOf(c.cloth).c[2]);
}

void paintMark(Canvas& cv, int ox, int oy, int player, bool right) {
    Canvas m = makeCanvas(64, 64);
    paintMarkPlate(m, player);
    Canvas stroke = makeCanvas(64, 64);
    const Colour dark = right ? 0x1E7A2A : 0xA01818;
    const Colour mid = right ? 0x3CC848 : 0xE83030;
    const Colour light = right ? 0xA8F0A0 : 0xFF9C8C;
    auto pen = [&](double x0, double y0, double x1, double y1) {
        thickLine(stroke, x0, y0, x1, y1, 5.5, dark);
    };
    auto ink = [&](double x0, double y0, double x1, double y1) {
        thickLine(stroke, x0, y0, x1, y1, 4.0, mid);
        thickLine(stroke, x0 - 1.5, y0 - 1.5, x1 - 1.5, y1 - 1.5, 1.0, light);
    };
    if (right) {
        pen(16, 33, 27, 45);
        pen(27, 45, 49, 17);
        ink(16, 33, 27, 45);
        ink(27, 45, 49, 17);
    } else {
        pen(18, 18, 46, 46);
        pen(46, 18, 18, 46);
        ink(18, 18, 46, 46);
        ink(46, 18, 18, 46);
    }
    outline(stroke, kInk);
    blit(m, stroke, 0, 0);
    blit(cv, m, ox, oy);
}

void paintHeart(Canvas& cv, int x, int y) {
    const char* rows[] = {".##.##.", "#######", "#######", ".#####.", "..###..", "...#..."};
    for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < 7; ++i) {
            if (rows[j][i] == '#') {
                fillRect(cv, x + i * 2 - 1, y + j * 2 - 1, 4, 4, kInk);
            }
        }
    }
    for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < 7; ++i) {
            if (rows[j][i] == '#') {
                fillRect(cv, x + i * 2, y + j * 2, 2, 2, j < 2 && i < 3 ? 0xFF8080 : 0xE02828);
            }
        }
    }
    put(cv, x + 2, y + 2, 0xFFFFFF);
}

void paintBolt(Canvas& cv, int x, int y) {
    const char* rows[] = {"...##", "..##.", ".##..", "#####", "..##.", ".##..", "##..."};
    for (int pass = 0; pass < 2; ++pass) {
        for (int j = 0; j < 7; ++j) {
            for (int i = 0; i < 5; ++i) {
                if (rows[j][i] != '#') {
                    continue;
                }
                if (pass == 0) {
                    fillRect(cv, x + i * 2 - 1, y + j * 2 - 1, 4, 4, kInk);
                } else {
                    fillRect(cv, x + i * 2, y + j * 2, 2, 2, j < 3 ? 0xFFF080 : 0xF0C020);
                }
            }
        }
    }
}

// A recessed trough for a bar: dark inside, a light lip below.
void paintTrough(Canvas& cv, int x, int y, int w, int h) {
    fillRect(cv, x, y, w, h, kInk);
    fillRect(cv, x + 1, y + 1, w - 2, h - 2, 0x0C0A14);
    fillRect(cv, x + 1, y + 1, w - 2, 1, 0x06050A);
    fillRect(cv, x, y + h, w, 1, 0x5A5478);
}

// A status panel; `scoreX` is where the score's recess starts, `energyX` the
// energy trough, `boltX` its icon, all relative to the panel.
void paintStatusPanel(Canvas& cv, int oy, int player, int scoreX, int energyX, int boltX) {
    const Colours c = coloursOf(player);
    Canvas p = makeCanvas(128, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            if (!inRoundBox(x, y, 0, 0, 128, 64, 7)) {
                continue;
            }
            Colour col = kInk;
            if (inRoundBox(x, y, 1, 1, 126, 62, 6)) {
                col = y < 32 ? rampOf(c.armour).c[3] : rampOf(c.armour).c[1];
            }
            if (inRoundBox(x, y, 3, 3, 122, 58, 4)) {
                col = kInk;
            }
            if (inRoundBox(x, y, 4, 4, 120, 56, 3)) {
                col = mix(0x3A3452, 0x201C30, y / 64.0);
            }
            put(p, x, y, col);
        }
    }
    // The score's recess.
    for (int y = 8; y < 36; ++y) {
        for (int x = scoreX; x < scoreX + 50; ++x) {
            if (inRoundBox(x, y, scoreX, 8, 50, 28, 3)) {
                put(p, x, y, mix(0x141020, 0x1E1A2E, (y - 8) / 28.0));
            }
        }
    }
    fillRect(p, scoreX + 3, 36, 44, 1, 0x5A5478);
    paintTrough(p, energyX, 15, 42, 10);
    paintBolt(p, boltX, 13);
    paintTrough(p, 23, 39, 102, 10);
    paintHeart(p, 7, 39);
    // Screws in the corners.
    for (const int x : {6, 121}) {
        for (const int y : {6, 57}) {
            put(p, x, y, 0x8A84A8);
        }
    }
    blit(cv, p, 256, oy);
}

// The interlude panel: a parchment in a dark wooden frame with gold corners.
void paintInterludePanel(Canvas& cv, int ox, int oy) {
    const int w = 320;
    const int h = 192;
    Rng rng{77};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Colour col;
            if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) {
                col = kInk;
            } else if (x < 7 || y < 7 || x >= w - 7 || y >= h - 7) {
                // The wooden frame, lit at the top and left.
                const bool lit = (x < 7 && y < h - 7) || (y < 7 && x < w - 7);
                col = lit ? 0x8A5A34 : 0x4E3020;
                if (x == 2 || y == 2) {
                    col = 0xB07848;
                }
            } else if (x < 8 || y < 8 || x >= w - 8 || y >= h - 8) {
                col = 0x2A1A12;
            } else {
                // Parchment, darker towards its edges, with a faint grain.
                const double ex = std::min(x - 8, w - 9 - x) / 24.0;
                const double ey = std::min(y - 8, h - 9 - y) / 24.0;
                const double edge = std::min(1.0, std::min(ex, ey));
                col = mix(kParchmentDark, kParchment, edge);
                col = scale(col, 1.0 + (nextUnit(rng) - 0.5) * 0.035);
            }
            put(cv, ox + x, oy + y, col);
        }
    }
    // Gold corner pieces.
    for (const int cx : {0, w - 14}) {
        for (const int cy : {0, h - 14}) {
            shadedBox(cv, ox + cx, oy + cy, 14, 14, 3, rampOf(kGold));
            frameRect(cv, ox + cx, oy + cy, 14, 14, kInk);
            put(cv, ox + cx + 6, oy + cy + 6, 0xFFFFFF);
        }
    }
    // A ruled line under the header, and the countdown's groove.
    for (int x = 20; x < w - 20; ++x) {
        if (x % 4 != 0) {
            put(cv, ox + x, oy + 44, 0xB89A68);
        }
    }
    fillRect(cv, ox + 125, oy + 22, 84, 14, 0xC8AE7E);
    fillRect(cv, ox + 125, oy + 22, 84, 1, 0x9A7E54);
    fillRect(cv, ox + 125, oy + 22, 1, 14, 0x9A7E54);
    fillRect(cv, ox + 126, oy + 35, 83, 1, 0xFAF0D4);
    fillRect(cv, ox + 208, oy + 23, 1, 13, 0xFAF0D4);
    // An hourglass beside the countdown.
    const int hx = ox + 110;
    const int hy = oy + 20;
    fillRect(cv, hx, hy, 9, 2, kBrownInk);
    fillRect(cv, hx, hy + 16, 9, 2, kBrownInk);
    for (int j = 0; j < 7; ++j) {
        const int half = 3 - j / 2;
        fillRect(cv, hx + 4 - half, hy + 2 + j, 2 * half + 1, 1, j < 3 ? 0xE0B050 : 0xF0E0C0);
        fillRect(cv, hx + 4 - half, hy + 15 - j, 2 * half + 1, 1, j < 4 ? 0xE0B050 : 0xF0E0C0);
    }
    put(cv, hx + 4, hy + 9, 0xE0B050);
}

}  // namespace

Canvas paintHud() {
    Canvas cv = makeCanvas(384, 384);
    paintBadge(cv, 0, 0);
    paintBadge(cv, 64, 1);
    paintMark(cv, 0, 64, 0, false);
    paintMark(cv, 64, 64, 1, false);
    paintMark(cv, 0, 128, 0, true);
    paintMark(cv, 64, 128, 1, true);
    // Player 1's panel (drawn at 669, 4): energy trough at 24, score at 71.
    paintStatusPanel(cv, 0, 1, 66, 23, 8);
    // Player 0's panel (drawn at 4, 4): score at 17, energy trough at 64.
    paintStatusPanel(cv, 64, 0, 12, 63, 108);
    paintInterludePanel(cv, 0, 192);
    return cv;
}
