// The arena background: the HUD band at the top, the north wall with its
// torches, the side and south walls, the kerb round the floor and the 11 x 7
// flagstones of the grid from (48, 120) to (752, 568).

#include <cmath>
#include <numbers>

#include "art.h"
#include "floor.h"
#include "style.h"

namespace {

constexpr int kBandBottom = 84;  // the HUD band ends here and the wall face begins
constexpr int kFloorTop = 104;   // fighters' feet reach up to here
constexpr int kFloorBottom = 572;
constexpr int kFloorLeft = 32;
constexpr int kFloorRight = 768;

// Blocks of dressed stone with a bevel, laid in courses of height bh with
// every other course shifted by half a block.
void paintMasonry(Canvas& cv, int x, int y, int w, int h, int bw, int bh, Colour base,
                  double contrast, Rng& rng) {
    for (int j = 0; j < h; ++j) {
        const int course = j / bh;
        const int shift = (course % 2) * bw / 2;
        for (int i = 0; i < w; ++i) {
            const int u = (i + shift) % bw;
            const int v = j % bh;
            const int block = (i + shift) / bw + course * 37;
            Colour c = scale(base, 1.0 + ((block * 7919) % 13 - 6) * 0.06 * contrast);
            if (u == bw - 1 || v == bh - 1) {
                c = scale(base, 0.55);
            } else if (u == 0 || v == 0) {
                c = scale(c, 1.2);
            } else if (u == bw - 2 || v == bh - 2) {
                c = scale(c, 0.85);
            } else {
                c = scale(c, 1.0 + (nextUnit(rng) - 0.5) * 0.05);
            }
            put(cv, x + i, y + j, c);
        }
    }
}

void paintBand(Canvas& cv, Rng& rng) {
    paintMasonry(cv, 0, 0, 800, kBandBottom, 48, 24, 0x2A2540, 0.25, rng);
    // Gold trim under the band.
    fillRect(cv, 0, kBandBottom - 5, 800, 1, kInk);
    fillRect(cv, 0, kBandBottom - 4, 800, 1, kGoldLight);
    fillRect(cv, 0, kBandBottom - 3, 800, 1, kGold);
    fillRect(cv, 0, kBandBottom - 2, 800, 1, kGoldDark);
    fillRect(cv, 0, kBandBottom - 1, 800, 1, kInk);
    // The clock plate.
    shadedBox(cv, 338, 5, 132, 44, 6, rampOf(kGold));
    frameRect(cv, 337, 4, 134, 46, kInk);
    for (int j = 0; j < 34; ++j) {
        for (int i = 0; i < 122; ++i) {
            if (inRoundBox(343 + i, 10 + j, 343, 10, 122, 34, 4)) {
                put(cv, 343 + i, 10 + j, mix(0x0A0814, 0x1C1830, j / 34.0));
            }
        }
    }
    // The two token sockets, where a held token shows.
    for (const int cx : {248, 551}) {
        fillEllipse(cv, cx, 50, 23, 23, kInk);
        shadedEllipse(cv, cx, 50, 22, 22, rampOf(kGold));
        fillEllipse(cv, cx, 50, 18, 18, kInk);
        fillEllipse(cv, cx + 0.5, 50.5, 17, 17, 0x141022);
        fillEllipse(cv, cx + 2, 52, 13, 13, 0x1C1830);
    }
}

void paintNorthWall(Canvas& cv, Rng& rng) {
    paintMasonry(cv, 0, kBandBottom, 800, kFloorTop - kBandBottom, 24, 10, 0x5E5670, 0.25, rng);
    // Torches in sconces, each lighting the wall and the floor below it.
    for (const int tx : {176, 400, 624}) {
        for (int j = kBandBottom; j < kFloorTop + 70; ++j) {
            for (int i = tx - 70; i < tx + 70; ++i) {
                const double d = std::hypot(i - tx, (j - kBandBottom - 6) * 1.3) / 70.0;
                if (d < 1.0) {
                    tint(cv, i, j, 0xFFB040, 0.22 * (1.0 - d) * (1.0 - d));
                }
            }
        }
        fillRect(cv, tx - 4, kBandBottom + 8, 9, 10, kInk);
        fillRect(cv, tx - 3, kBandBottom + 9, 7, 8, 0x4A3A2A);
        fillRect(cv, tx - 3, kBandBottom + 9, 7, 2, 0x7A6048);
        fillEllipse(cv, tx + 0.5, kBandBottom + 4, 5, 7, 0xD04010);
        fillEllipse(cv, tx + 0.5, kBandBottom + 5, 3.5, 5, 0xFF9020);
        fillEllipse(cv, tx + 0.5, kBandBottom + 6, 2, 3, 0xFFE890);
    }
}

void paintSideWalls(Canvas& cv, Rng& rng) {
    const Colour cap = 0x4A4460;
    paintMasonry(cv, 0, kBandBottom, kFloorLeft, 600 - kBandBottom, 32, 32, cap, 0.3, rng);
    paintMasonry(cv, kFloorRight, kBandBottom, 800 - kFloorRight, 600 - kBandBottom, 32, 32, cap,
                 0.3, rng);
    paintMasonry(cv, kFloorLeft, kFloorBottom, kFloorRight - kFloorLeft, 600 - kFloorBottom, 32, 28,
                 cap, 0.3, rng);
    // The walls' inner lips.
    fillRect(cv, kFloorLeft - 2, kFloorTop, 2, kFloorBottom - kFloorTop + 2, kInk);
    fillRect(cv, kFloorRight, kFloorTop, 2, kFloorBottom - kFloorTop + 2, kInk);
    fillRect(cv, kFloorLeft - 2, kFloorBottom, kFloorRight - kFloorLeft + 4, 2, kInk);
    fillRect(cv, kFloorLeft - 4, kFloorTop, 2, kFloorBottom - kFloorTop, scale(cap, 1.3));
    fillRect(cv, kFloorLeft - 2, kFloorBottom + 2, kFloorRight - kFloorLeft + 4, 1,
             scale(cap, 1.3));
}

void paintFloor(Canvas& cv, Rng& rng) {
    // The kerb: long dark bricks round the grid.
    paintMasonry(cv, kFloorLeft, kFloorTop, kFloorRight - kFloorLeft, kFloorBottom - kFloorTop, 32,
                 16, 0x6C6458, 0.25, rng);
    fillRect(cv, 46, 118, 708, 452, kInk);
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 11; ++c) {
            paintFlagstone(cv, 48 + 64 * c, 120 + 64 * r, rng, false);
        }
    }
    // Light: warm in the middle, a little darker towards the walls, and the
    // north wall's shadow on the first rows.
    for (int y = kFloorTop; y < kFloorBottom; ++y) {
        for (int x = kFloorLeft; x < kFloorRight; ++x) {
            const double dx = (x - 400) / 420.0;
            const double dy = (y - 340) / 300.0;
            const double d = dx * dx + dy * dy;
            put(cv, x, y, scale(at(cv, x, y), 1.04 - 0.1 * d));
            if (y < kFloorTop + 6) {
                tint(cv, x, y, 0x100C18, 0.45 - 0.07 * (y - kFloorTop));
            }
            if (x < kFloorLeft + 4) {
                tint(cv, x, y, 0x100C18, 0.3 - 0.07 * (x - kFloorLeft));
            }
        }
    }
}

// An inlaid ring of coloured stone round a cell's centre.
void paintInlay(Canvas& cv, int cx, int cy, Colour c, double outer, double inner) {
    for (int y = cy - 32; y < cy + 32; ++y) {
        for (int x = cx - 32; x < cx + 32; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d < outer && d >= inner) {
                const bool rim = d >= outer - 1 || d < inner + 1;
                put(cv, x, y, rim ? scale(at(cv, x, y), 0.62) : mix(at(cv, x, y), c, 0.55));
            }
        }
    }
}

// The fighters' spawn pads in their corners and the token's medallion in the
// middle; these cells stay free of obstacles in every level.
void paintMarks(Canvas& cv) {
    const int pads[2][2] = {{80, 152}, {720, 536}};
    const Colour colours[2] = {0xB83A2E, 0x2E66C0};
    for (int k = 0; k < 2; ++k) {
        paintInlay(cv, pads[k][0], pads[k][1], colours[k], 26, 21);
        paintInlay(cv, pads[k][0], pads[k][1], colours[k], 12, 0);
    }
    const int cx = 400;
    const int cy = 344;
    paintInlay(cv, cx, cy, 0xC89A3C, 28, 23);
    paintInlay(cv, cx, cy, 0x8A7E6A, 23, 0);
    for (int k = 0; k < 8; ++k) {
        const double a = k * std::numbers::pi / 4;
        const int len = k % 2 == 0 ? 20 : 12;
        for (int r = 4; r < len; ++r) {
            put(cv, cx + static_cast<int>(std::lround(std::cos(a) * r)),
                cy + static_cast<int>(std::lround(std::sin(a) * r)), 0xD8AE50);
        }
    }
    fillEllipse(cv, cx, cy, 4, 4, 0xE8C060);
}

}  // namespace

Canvas paintArena() {
    Canvas cv = makeCanvas(800, 600, 0x000000);
    Rng rng{0xA7E4A};
    paintFloor(cv, rng);
    paintMarks(cv);
    paintSideWalls(cv, rng);
    paintNorthWall(cv, rng);
    paintBand(cv, rng);
    return cv;
}
