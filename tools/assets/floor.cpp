/*
 * Builds a 64 by 64 stone tile in layers, each painted over the last, and darkens ellipses for
 * shadows. All variation is drawn from the caller's generator in sequence, so adding, dropping or
 * reordering a draw changes this tile and whatever is drawn from that generator afterwards. A
 * plain tile keeps its grain but skips the base jitter and all wear.
 */
#include "floor.h"

#include <cmath>

void paintFlagstone(Canvas& cv, int x, int y, Rng& rng, bool plain) {
    const double jitter = plain ? 0.0 : (nextUnit(rng) - 0.5) * 0.08;
    const Colour base = scale(kStone, 1.0 + jitter);
    const Colour grout = 0x3E372F;
    const Colour groutLight = 0x5A5246;
    for (int j = 0; j < 64; ++j) {
        for (int i = 0; i < 64; ++i) {
            Colour c = base;
            if (i >= 62 || j >= 62) {
                c = (i == 63 || j == 63) ? grout : groutLight;
            } else if (j == 0 || i == 0) {
                // Tested before the dark bevel, so the corners at (61, 0) and (0, 61) come out
                // light.
                c = scale(base, 1.14);
            } else if (j == 61 || i == 61) {
                c = scale(base, 0.84);
            } else {
                // Grain: a little noise, and faint banding across the stone.
                const double n = (nextUnit(rng) - 0.5) * 0.07;
                // The bands slant: one repeats about every 16 rows or 43 columns, shifting
                // brightness by at most 2.5%.
                const double band = std::sin((i * 0.7 + j * 1.9) * 0.21) * 0.025;
                c = scale(base, 1.0 + n + band);
                if (nextInt(rng, 90) == 0) {
                    c = scale(base, 0.78);
                } else if (nextInt(rng, 120) == 0) {
                    c = scale(base, 1.2);
                }
            }
            put(cv, x + i, y + j, c);
        }
    }
    if (plain) {
        return;
    }
    // Worn patches.
    for (int k = nextInt(rng, 3); k > 0; --k) {
        const double cx = 10 + nextUnit(rng) * 44;
        const double cy = 10 + nextUnit(rng) * 44;
        const double r = 5 + nextUnit(rng) * 7;
        const double f = nextInt(rng, 2) == 0 ? 0.94 : 1.05;
        for (int j = -14; j <= 14; ++j) {
            for (int i = -14; i <= 14; ++i) {
                // The 1.3 flattens the patch: a radius of 12 reaches only about 9 rows up or down,
                // well within the 14-pixel window.
                const double d = std::hypot(i, j * 1.3) / r;
                const int px = x + static_cast<int>(cx) + i;
                const int py = y + static_cast<int>(cy) + j;
                // Offsets 2 to 60 keep wear off the bevels and grout.
                if (d < 1.0 && px - x > 1 && px - x < 61 && py - y > 1 && py - y < 61) {
                    put(cv, px, py, scale(at(cv, px, py), f));
                }
            }
        }
    }
    // A crack running in from an edge.
    if (nextInt(rng, 3) == 0) {
        int cx = 2 + nextInt(rng, 58);
        int cy = 1;
        int dx = 0;
        int dy = 1;
        if (nextInt(rng, 2) == 0) {
            cx = 1;
            cy = 2 + nextInt(rng, 58);
            dx = 1;
            dy = 0;
        }
        for (int len = 8 + nextInt(rng, 16); len > 0; --len) {
            put(cv, x + cx, y + cy, 0x4C443A);
            put(cv, x + cx + 1, y + cy + 1, scale(base, 1.12));
            cx += dx + (dy != 0 ? nextInt(rng, 3) - 1 : 0);
            cy += dy + (dx != 0 ? nextInt(rng, 3) - 1 : 0);
            // Stopping at 59 keeps the highlight, one pixel further right and down, at 60 or less,
            // short of the dark bevel.
            if (cx < 1 || cy < 1 || cx > 59 || cy > 59) {
                break;
            }
        }
    }
    // Moss in the grout of a corner.
    if (nextInt(rng, 5) == 0) {
        const int cx = nextInt(rng, 2) * 62;
        const int cy = nextInt(rng, 2) * 62;
        for (int k = 0; k < 40; ++k) {
            const int px = cx + nextInt(rng, 13) - 6;
            const int py = cy + nextInt(rng, 13) - 6;
            // Trims the square scatter to a disc: offset (4, 5) is 6.4 away and stays, (5, 5) is
            // 7.1 and goes.
            if (std::hypot(px - cx, py - cy) < 6.5) {
                put(cv, x + px, y + py, nextInt(rng, 3) == 0 ? 0x7E9A48 : 0x56703A);
            }
        }
    }
}

void castShadow(Canvas& cv, double cx, double cy, double rx, double ry, double depth) {
    for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y) {
        for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
            const double d = std::hypot((x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry);
            if (d < 1.0) {
                // Two steps of darkness rather than a smooth fade: crisper pixels.
                tint(cv, x, y, 0x100C18, d < 0.7 ? depth : depth * 0.55);
            }
        }
    }
}
