// The ten obstacles, each standing on its own flagstone because the game
// draws obstacle cells opaque over the floor: 0 crate, 1 stone block,
// 2 pillar, 3 barrel, 4 bush, 5 pool, 6 boulder, 7 brazier, 8 log pile,
// 9 rune stone.

#include <cmath>

#include "art.h"
#include "floor.h"
#include "style.h"

namespace {

using Painter = void (*)(Canvas&);

// Builds the crate back to front, with a top face on rows 8 to 20 and a front on rows 21 to 57. In
// a Ramp, c[2] is the base colour, lower entries are darker and higher ones lighter, so the light
// seems to come from above and the left.
void paintCrate(Canvas& o) {
    const Ramp wood = rampOf(0xA8703A);
    // Top face, boards running away from the viewer.
    fillRect(o, 8, 8, 48, 13, wood.c[3]);
    for (int x = 8; x < 56; x += 12) {
        fillRect(o, x, 8, 1, 13, wood.c[2]);
    }
    fillRect(o, 8, 8, 48, 1, wood.c[4]);
    // Front face: a frame of boards round planks, with a cross brace.
    fillRect(o, 8, 21, 48, 37, wood.c[2]);
    for (int y = 21; y < 58; y += 9) {
        fillRect(o, 8, y, 48, 1, wood.c[1]);
    }
    // Five passes lower the brace's left end by 0.2 a pass, from 26 to 26.8, while its right end
    // stays put, so the left end comes out slightly thicker.
    for (int k = 0; k < 5; ++k) {
        thickLine(o, 14, 26 + k * 0.2, 50, 52, 2.2, wood.c[3]);
    }
    line(o, 14, 28, 49, 54, wood.c[1]);
    // The frame goes on after the brace, whose round ends (radius 2.2) reach into the border
    // boards; in the other order the brace would lie over the frame.
    fillRect(o, 8, 21, 48, 5, wood.c[3]);
    fillRect(o, 8, 53, 48, 5, wood.c[1]);
    fillRect(o, 8, 21, 5, 37, wood.c[3]);
    fillRect(o, 51, 21, 5, 37, wood.c[1]);
    fillRect(o, 8, 21, 48, 1, wood.c[4]);
    // Iron corners with a rivet.
    const Ramp iron = rampOf(0x7C8090);
    // The 6-pixel plates end flush with the front: 50 + 6 = 56 and 52 + 6 = 58, one past its last
    // column and row.
    for (const int cx : {8, 50}) {
        for (const int cy : {21, 52}) {
            fillRect(o, cx, cy, 6, 6, iron.c[2]);
            put(o, cx + 2, cy + 2, iron.c[4]);
            put(o, cx + 3, cy + 3, iron.c[1]);
        }
    }
}

// The top face takes rows 6 to 22 and the front rows 23 to 58; the darker strips at the bottom and
// right give the block its weight.
void paintStoneBlock(Canvas& o) {
    const Ramp stone = rampOf(0x8A8CA0);
    fillRect(o, 6, 6, 52, 17, stone.c[3]);
    fillRect(o, 6, 6, 52, 2, stone.c[4]);
    fillRect(o, 6, 23, 52, 36, stone.c[2]);
    fillRect(o, 6, 23, 52, 2, stone.c[1]);
    fillRect(o, 6, 56, 52, 3, stone.c[1]);
    fillRect(o, 54, 23, 4, 36, stone.c[1]);
    // Dressed courses on the face.
    fillRect(o, 6, 40, 52, 1, stone.c[0]);
    // Joints are staggered like masonry: column 30 in the upper course, 18 and 42 in the lower.
    // They end at row 55 because the bottom shade starts at 56.
    fillRect(o, 30, 25, 1, 15, stone.c[0]);
    fillRect(o, 18, 41, 1, 15, stone.c[0]);
    fillRect(o, 42, 41, 1, 15, stone.c[0]);
    // A lit edge just below the course line. It covers the top pixel of the lower joints and stops
    // at column 53, short of the shaded side strip.
    fillRect(o, 7, 41, 47, 1, stone.c[3]);
    // Chips and a crack on the top.
    put(o, 14, 12, stone.c[1]);
    put(o, 15, 12, stone.c[1]);
    put(o, 40, 15, stone.c[2]);
    line(o, 44, 9, 48, 17, stone.c[1]);
    line(o, 45, 9, 49, 17, stone.c[4]);
}

// The capital is painted after the shaft and hides its first two rows, 14 and 15; the shaft's last
// row, 47, meets the plinth at 48.
void paintPillar(Canvas& o) {
    const Ramp stone = rampOf(0xB8B0A0);
    // Plinth.
    shadedBox(o, 10, 48, 44, 12, 2, stone);
    // Shaft: a cylinder lit from the left, with flutes.
    for (int x = 17; x < 47; ++x) {
        // u runs from 0 at the left edge to 1 at the right. The brightest band is set in from the
        // edge, which makes the shaft look round: column 21 gives 0.14 and band 3, column 24 gives
        // 0.24 and band 4.
        const double u = (x - 17) / 29.0;
        const int band = u < 0.15 ? 3 : u < 0.35 ? 4 : u < 0.7 ? 2 : u < 0.88 ? 1 : 0;
        fillRect(o, x, 14, 1, 34, stone.c[band == 0 ? 1 : band]);
    }
    for (const int x : {22, 28, 34, 40}) {
        fillRect(o, x, 17, 1, 29, stone.c[1]);
    }
    // Capital with its top face.
    shadedBox(o, 11, 8, 42, 8, 2, stone);
    fillEllipse(o, 32, 8, 21, 5, stone.c[4]);
    fillEllipse(o, 32, 8, 17, 3, stone.c[3]);
}

// Body, staves, hoops and lid are layered in that order, so the hoops cross over the stave lines
// and the lid hides the top of the body.
void paintBarrel(Canvas& o) {
    const Ramp wood = rampOf(0x9A5C2C);
    const Ramp iron = rampOf(0x6E6E7E);
    for (int y = 14; y < 59; ++y) {
        // t is about -1 at the top and 0 at mid-height, and the parabola turns it into a bulge:
        // the half width is 14 at row 14 and nearly 17.5 at row 36.
        const double t = (y - 36.5) / 22.5;
        const double half = 14 + 3.5 * (1 - t * t);
        for (int x = static_cast<int>(32 - half); x < static_cast<int>(32 + half); ++x) {
            const double u = (x - (32 - half)) / (2 * half);
            const int band = u < 0.2 ? 3 : u < 0.4 ? 4 : u < 0.72 ? 2 : 1;
            put(o, x, y, wood.c[band]);
        }
    }
    // Staves.
    for (const int x : {23, 32, 41}) {
        line(o, x, 20, x, 57, wood.c[1]);
    }
    // Hoops.
    for (const int y : {22, 48}) {
        for (int x = 12; x < 52; ++x) {
            // Only pixels of the body take iron, so the hoop follows the curve although the scan
            // is wider. The first row is tested for all three, which works because the body spans
            // the same columns, 15 to 47, across each hoop.
            if (at(o, x, y) != kKey) {
                put(o, x, y, iron.c[3]);
                put(o, x, y + 1, iron.c[2]);
                put(o, x, y + 2, iron.c[1]);
            }
        }
    }
    // The lid.
    fillEllipse(o, 32, 15, 15, 6, wood.c[1]);
    fillEllipse(o, 32, 15.5, 13, 4.5, wood.c[3]);
    line(o, 24, 15, 40, 15, wood.c[2]);
    put(o, 27, 14, wood.c[4]);
}

void paintBush(Canvas& o) {
    const Ramp leaf = rampOf(0x4E8A36);
    const double blobs[7][3] = {{20, 42, 13}, {44, 42, 13}, {32, 46, 14}, {22, 28, 12},
                                {42, 28, 12}, {32, 22, 13}, {32, 34, 12}};
    // The dark discs, one pixel larger, go down before any lit blob. In a single loop, the dark
    // disc of a later blob would cut into the blobs already painted.
    for (const auto& b : blobs) {
        fillEllipse(o, b[0], b[1], b[2] + 1, b[2] + 1, leaf.c[0]);
    }
    for (const auto& b : blobs) {
        shadedEllipse(o, b[0], b[1], b[2], b[2], leaf);
    }
    // Leaf tufts and a few berries.
    Rng rng{404};
    for (int k = 0; k < 60; ++k) {
        const int x = 10 + nextInt(rng, 44);
        const int y = 10 + nextInt(rng, 46);
        // shadedEllipse does not use c[0], so that colour marks the dark rim here, and tufts start
        // only on lit foliage. The second pixel of a tuft is not tested and may land on the rim.
        if (at(o, x, y) != kKey && at(o, x, y) != leaf.c[0]) {
            // The diagonal x + y = 64 splits the bush: tufts above and left of it are light, the
            // others dark.
            const bool lit = x + y < 64;
            put(o, x, y, lit ? leaf.c[4] : leaf.c[1]);
            put(o, x + 1, y, lit ? leaf.c[3] : leaf.c[0]);
        }
    }
    for (const auto& p : {std::pair{24, 30}, std::pair{38, 40}, std::pair{30, 20}}) {
        put(o, p.first, p.second, 0xD8303A);
        put(o, p.first + 1, p.second, 0xA01828);
        put(o, p.first, p.second - 1, 0xFF9090);
    }
}

// A stone rim with a sunken basin. The water is shaded at the top and left, the sides where a
// raised rim would block the light.
void paintPool(Canvas& o) {
    const Ramp rim = rampOf(0x9C9888);
    shadedBox(o, 2, 2, 60, 60, 6, rim);
    for (int y = 8; y < 56; ++y) {
        for (int x = 8; x < 56; ++x) {
            if (!inRoundBox(x, y, 8, 8, 48, 48, 4)) {
                continue;
            }
            // Deep at the rim's shadow, lighter towards the open water.
            const double t = std::min(1.0, (y - 8) / 14.0);
            // The colour reaches its lightest 14 rows down: row 8 gives t = 0, row 15 gives 0.5,
            // and from row 22 on it stays at 1. The three leftmost columns are then pulled halfway
            // back to the deep tone.
            Colour c = mix(0x163868, 0x2A6AAE, t);
            if (x < 11) {
                c = mix(c, 0x163868, 0.5);
            }
            put(o, x, y, c);
        }
    }
    // The ink ring lies on rows and columns 7 and 56, just outside the water's 8 to 55, so it
    // covers none of it.
    frameRect(o, 7, 7, 50, 50, kInk);
    // Ripples and glints.
    for (const auto& r :
         {std::pair{18, 24}, std::pair{34, 34}, std::pair{22, 44}, std::pair{42, 20}}) {
        fillRect(o, r.first, r.second, 7, 1, 0x70B4E8);
        fillRect(o, r.first + 2, r.second - 1, 3, 1, 0xC8ECFF);
    }
    // A lily pad.
    fillEllipse(o, 41, 45, 6, 4, 0x3E7A30);
    // Smaller and shifted up and left, so a dark crescent of the first ellipse remains at the
    // lower right.
    fillEllipse(o, 40, 44, 4, 2.5, 0x5EA040);
    line(o, 41, 45, 46, 43, 0x2A5020);
    put(o, 38, 44, 0xF0A0C8);
    put(o, 39, 44, 0xFFE0F0);
}

// Blobs overlap in list order, so the last one, the upper bump, lies in front. A light line beside
// a dark one then reads as a broken edge.
void paintBoulder(Canvas& o) {
    const Ramp rock = rampOf(0x857A70);
    const double blobs[4][4] = {
        {30, 38, 22, 18}, {42, 44, 15, 13}, {22, 46, 14, 11}, {34, 28, 15, 12}};
    for (const auto& b : blobs) {
        shadedEllipse(o, b[0], b[1], b[2], b[3], rock);
    }
    // Facets and cracks.
    line(o, 30, 22, 24, 36, rock.c[1]);
    line(o, 31, 22, 25, 36, rock.c[4]);
    line(o, 44, 34, 50, 46, rock.c[1]);
    line(o, 20, 46, 26, 50, rock.c[1]);
    // Moss on the top.
    Rng rng{606};
    for (int k = 0; k < 70; ++k) {
        const int x = 20 + nextInt(rng, 24);
        const int y = 16 + nextInt(rng, 12);
        // Scaling y by 1.6 flattens the moss patch to an ellipse round (32, 20): in column 32, row
        // 26 gives 9.6 and passes, row 27 gives 11.2 and fails. The key test keeps moss off the
        // empty background.
        if (at(o, x, y) != kKey && std::hypot(x - 32, (y - 20) * 1.6) < 11) {
            put(o, x, y, nextInt(rng, 3) == 0 ? 0x8CB050 : 0x5C8038);
        }
    }
}

void paintBrazier(Canvas& o) {
    const Ramp stone = rampOf(0x8C8494);
    const Ramp iron = rampOf(0x54505E);
    shadedBox(o, 14, 46, 36, 14, 3, stone);
    fillRect(o, 22, 34, 20, 12, stone.c[2]);
    fillRect(o, 22, 34, 3, 12, stone.c[3]);
    fillRect(o, 39, 34, 3, 12, stone.c[1]);
    // The iron bowl.
    for (int y = 24; y < 36; ++y) {
        // The bowl narrows by 0.7 a side per row, from a half width of 20 at row 24 to 12.3 at row
        // 35, and covers the top two rows of the post.
        const double half = 20 - (y - 24) * 0.7;
        for (int x = static_cast<int>(32 - half); x < static_cast<int>(32 + half); ++x) {
            const double u = (x - (32 - half)) / (2 * half);
            put(o, x, y, iron.c[u < 0.25 ? 3 : u < 0.7 ? 2 : 1]);
        }
    }
    fillRect(o, 11, 23, 42, 2, iron.c[4]);
    // Embers and flames.
    fillEllipse(o, 32, 22, 18, 4, 0x601808);
    const double flames[5][4] = {
        {32, 12, 9, 13}, {23, 16, 6, 9}, {41, 16, 6, 9}, {28, 9, 4, 8}, {37, 8, 4, 9}};
    // The three tones are separate passes so that no flame's outer red covers a neighbour's bright
    // core. Later passes shrink and sink by 2 and 4 pixels, which puts the hottest part near the
    // embers.
    for (const auto& f : flames) {
        fillEllipse(o, f[0], f[1], f[2], f[3], 0xD83A10);
    }
    for (const auto& f : flames) {
        fillEllipse(o, f[0], f[1] + 2, f[2] * 0.65, f[3] * 0.7, 0xFF9A20);
    }
    for (const auto& f : flames) {
        fillEllipse(o, f[0], f[1] + 4, f[2] * 0.3, f[3] * 0.4, 0xFFF0A0);
    }
    // Loose sparks, clear of the flames; the later outline call rings them with ink.
    put(o, 20, 4, 0xFFC040);
    put(o, 45, 2, 0xFF9A20);
}

void paintLogPile(Canvas& o) {
    const Ramp bark = rampOf(0x6A4428);
    const Ramp grain = rampOf(0xD8B47A);
    const double logs[3][2] = {{20, 44}, {44, 44}, {32, 24}};
    for (const auto& l : logs) {
        // The log's length recedes up and away behind its end.
        fillRect(o, static_cast<int>(l[0]) - 11, static_cast<int>(l[1]) - 14, 22, 14, bark.c[2]);
        fillRect(o, static_cast<int>(l[0]) - 11, static_cast<int>(l[1]) - 14, 4, 14, bark.c[3]);
        fillRect(o, static_cast<int>(l[0]) + 8, static_cast<int>(l[1]) - 14, 3, 14, bark.c[1]);
        fillEllipse(o, l[0], l[1] - 14, 11, 3, bark.c[3]);
    }
    // The round ends wait until all the lengths are drawn, because the upper log's end overlaps
    // the lower logs. That log is last in the list, so its end is also on top.
    for (const auto& l : logs) {
        fillEllipse(o, l[0], l[1], 12, 12, bark.c[1]);
        fillEllipse(o, l[0] - 0.5, l[1] - 0.5, 10, 10, grain.c[2]);
        // Light discs alternate with slightly smaller base ones, leaving thin growth rings: radius
        // 7 under radius 6 shows about one pixel.
        fillEllipse(o, l[0] - 0.5, l[1] - 0.5, 7, 7, grain.c[3]);
        fillEllipse(o, l[0] - 0.5, l[1] - 0.5, 6, 6, grain.c[2]);
        fillEllipse(o, l[0] - 0.5, l[1] - 0.5, 3, 3, grain.c[3]);
        put(o, static_cast<int>(l[0]), static_cast<int>(l[1]), grain.c[1]);
        line(o, static_cast<int>(l[0]) + 2, static_cast<int>(l[1]) + 1, static_cast<int>(l[0]) + 7,
             static_cast<int>(l[1]) + 5, grain.c[1]);
    }
}

void paintRuneStone(Canvas& o) {
    const Ramp stone = rampOf(0x707890);
    shadedBox(o, 12, 50, 40, 10, 2, rampOf(0x8A8496));
    // A tapering stone, lit face on the left, shade on the right.
    for (int y = 8; y < 50; ++y) {
        // The half width grows from 8 at row 8 to about 14.6 at row 49.
        const double half = 8 + (y - 8) * 0.16;
        for (int x = static_cast<int>(32 - half); x < static_cast<int>(32 + half); ++x) {
            put(o, x, y, x < 32 ? stone.c[3] : stone.c[1]);
        }
        put(o, static_cast<int>(32 - half), y, stone.c[4]);
    }
    // The pointed cap widens by one pixel a side per row. y = 0 paints nothing, y = 1 gives two
    // pixels on row 2, and y = 7 lands on row 8, over the body's first row.
    for (int y = 0; y < 8; ++y) {
        const int half = y;
        for (int x = 32 - half; x < 32 + half; ++x) {
            put(o, x, y + 1, x < 32 ? stone.c[4] : stone.c[2]);
        }
    }
    // The glowing rune.
    const Colour glow = 0x58E8F0;
    const Colour core = 0xE0FFFF;
    line(o, 32, 18, 32, 40, glow);
    line(o, 26, 24, 32, 30, glow);
    line(o, 38, 24, 32, 30, glow);
    line(o, 27, 36, 32, 40, glow);
    line(o, 37, 36, 32, 40, glow);
    put(o, 32, 30, core);
    put(o, 32, 18, core);
}

}  // namespace

// Lays the obstacles out in five columns and two rows of 64-pixel cells; obstacle 7 lands at (128,
// 64). The position in painters is the obstacle's number, so reordering the table changes which
// picture a number gets.
Canvas paintObstacles() {
    Canvas cv = makeCanvas(320, 128);
    const Painter painters[10] = {paintCrate,   paintStoneBlock, paintPillar,  paintBarrel,
                                  paintBush,    paintPool,       paintBoulder, paintBrazier,
                                  paintLogPile, paintRuneStone};
    for (int t = 0; t < 10; ++t) {
        const int x = 64 * (t % 5);
        const int y = 64 * (t / 5);
        // A seed per cell keeps the flagstones independent: a change in one cell's random draws
        // does not alter the others.
        Rng rng{static_cast<std::uint64_t>(1000 + t)};
        paintFlagstone(cv, x, y, rng, true);
        // A canvas of its own clips what overshoots, such as the brazier's flames at row -1, which
        // would otherwise mark the cell above.
        Canvas o = makeCanvas(64, 64);
        painters[t](o);
        // The pool is sunk into the ground and casts no shadow. For the others the shadow goes
        // onto the sheet before the blit, so it lies under the object.
        if (t != 5) {
            castShadow(cv, x + 36, y + 56, 26, 7, 0.45);
        }
        // This must come before the blit: outline fills only kKey pixels, and those are what
        // separates the object from its background here.
        outline(o, kInk);
        blit(cv, o, x, y);
    }
    return cv;
}
