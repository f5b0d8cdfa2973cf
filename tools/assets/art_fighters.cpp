// The two fighters. Each cell is 64 x 128 with the feet on row 99; columns
// 0-3 are the walking cycle (1 doubles as the standing frame), column 4 the
// strike; rows face down, left, right and up. Player 0 wears crimson and
// gold with an orange plume, player 1 azure and silver with a cyan plume.

#include <cmath>
#include <functional>
#include <numbers>

#include "art.h"
#include "style.h"

namespace {

enum Facing { kDown, kLeft, kRight, kUp };

struct Outfit {
    Ramp armour;
    Ramp trim;
    Ramp plume;
    Ramp cloth;
    Colour blade;  // the strike's energy blade
};

const Ramp kSkin = rampOf(0xF0B48A);
const Ramp kLeather = rampOf(0x6E4A2C);
const Ramp kUnder = rampOf(0x464058);
const Ramp kBoot = rampOf(0x4E3422);

Outfit outfitOf(int player) {
    if (player == 0) {
        return Outfit{rampOf(0xC83A2E), rampOf(0xE8B040), rampOf(0xFF8C20), rampOf(0x8C2230),
                      0xFFB040};
    }
    return Outfit{rampOf(0x2E72D8), rampOf(0xC8D8E8), rampOf(0x3CE0E0), rampOf(0x1E3C8C), 0x70F0FF};
}

// The pose of one cell, in pixel offsets.
struct Pose {
    Facing facing;
    bool strike;
    int bob;    // body up (-) or down (+)
    int stepA;  // first leg forward (+) or back (-) in side view; lift in front view
    int stepB;
    int swing;  // arm swing, side view
};

Pose poseOf(Facing facing, int frame) {
    // Frames 0 and 2 are the strides, 1 the stance, 3 the passing step.
    switch (frame) {
        case 0:
            return Pose{facing, false, 1, 6, -6, 5};
        case 2:
            return Pose{facing, false, 1, -6, 6, -5};
        case 3:
            return Pose{facing, false, -1, 2, -1, 1};
        case 4:
            return Pose{facing, true, 1, 7, -5, 0};
        default:
            return Pose{facing, false, 0, 1, -1, 0};
    }
}

// Paints one part on its own layer, outlines it in `edge` and lays it on the cell.
void part(Canvas& cell, Colour edge, const std::function<void(Canvas&)>& paint) {
    Canvas layer = makeCanvas(cell.w, cell.h);
    paint(layer);
    outline(layer, edge);
    blit(cell, layer, 0, 0);
}

// A vertical cylinder (arm, leg, shaft) lit from the left.
void cylinder(Canvas& cv, int x, int y, int w, int h, const Ramp& r) {
    for (int i = 0; i < w; ++i) {
        const double u = (i + 0.5) / w;
        const int band = u < 0.3 ? 3 : u < 0.7 ? 2 : 1;
        fillRect(cv, x + i, y, 1, h, r.c[band]);
    }
}

// The energy blade of the strike, from the hand (hx, hy) to (tx, ty), with a
// slash arc swept round the fighter.
void paintBlade(Canvas& cell, const Outfit& o, double hx, double hy, double tx, double ty) {
    part(cell, kInk, [&](Canvas& l) {
        thickLine(l, hx, hy, tx, ty, 3.2, mix(o.blade, 0x000000, 0.25));
        thickLine(l, hx, hy, tx, ty, 2.0, o.blade);
        thickLine(l, hx, hy, tx, ty, 0.8, 0xFFFFFF);
        // Cross-guard.
        const double dx = tx - hx;
        const double dy = ty - hy;
        const double len = std::hypot(dx, dy);
        const double nx = -dy / len * 5;
        const double ny = dx / len * 5;
        thickLine(l, hx - nx, hy - ny, hx + nx, hy + ny, 1.4, o.trim.c[3]);
    });
}

void paintSlash(Canvas& cell, const Outfit& o, double cx, double cy, double r, double a0,
                double a1) {
    for (int k = 0; k <= 60; ++k) {
        const double a = a0 + (a1 - a0) * k / 60.0;
        const double t = static_cast<double>(k) / 60.0;
        const double width = 1.0 + 2.2 * std::sin(t * std::numbers::pi);
        for (double d = -width; d <= width; d += 0.5) {
            const int x = static_cast<int>(std::lround(cx + std::cos(a) * (r + d)));
            const int y = static_cast<int>(std::lround(cy + std::sin(a) * (r + d)));
            if (at(cell, x, y) == kKey) {
                put(cell, x, y, std::abs(d) < width * 0.45 ? 0xFFFFFF : o.blade);
            }
        }
    }
}

void paintHelmetFront(Canvas& l, const Outfit& o, int cx, int hy, bool face) {
    shadedEllipse(l, cx, hy, 13, 13, o.armour);
    // The brow band.
    fillRect(l, cx - 13, hy - 3, 27, 3, o.trim.c[2]);
    fillRect(l, cx - 13, hy - 3, 27, 1, o.trim.c[4]);
    if (face) {
        fillRect(l, cx - 8, hy, 17, 11, kSkin.c[2]);
        fillRect(l, cx - 8, hy, 17, 2, kSkin.c[1]);
        fillRect(l, cx - 8, hy + 9, 17, 2, kSkin.c[1]);
        // Eyes and a determined brow.
        fillRect(l, cx - 5, hy + 4, 2, 3, kInk);
        fillRect(l, cx + 4, hy + 4, 2, 3, kInk);
        put(l, cx - 5, hy + 4, 0xFFFFFF);
        put(l, cx + 4, hy + 4, 0xFFFFFF);
        fillRect(l, cx - 1, hy + 8, 3, 1, kSkin.c[0]);
        // Cheek guards.
        fillRect(l, cx - 11, hy + 1, 3, 10, o.armour.c[1]);
        fillRect(l, cx + 9, hy + 1, 3, 10, o.armour.c[1]);
        fillRect(l, cx - 11, hy + 1, 1, 10, o.armour.c[3]);
    } else {
        // The back of the helmet: a ridge down the middle.
        fillRect(l, cx, hy - 12, 2, 22, o.armour.c[1]);
        fillRect(l, cx - 1, hy - 12, 1, 22, o.armour.c[3]);
        fillRect(l, cx - 10, hy + 8, 21, 3, o.trim.c[1]);
    }
}

void paintPlume(Canvas& cell, const Outfit& o, double cx, double top, double lean) {
    part(cell, o.plume.c[0], [&](Canvas& l) {
        shadedEllipse(l, cx + lean * 0.5, top + 6, 5, 8, o.plume);
        shadedEllipse(l, cx + lean, top + 3, 4, 5, o.plume);
        line(l, static_cast<int>(cx + lean * 0.5), static_cast<int>(top + 1),
             static_cast<int>(cx + lean * 0.5), static_cast<int>(top + 12), o.plume.c[4]);
    });
}

// Facing down or up: the figure seen from the front or the back.
void paintFrontBack(Canvas& cell, const Outfit& o, const Pose& p) {
    const bool back = p.facing == kUp;
    const int cx = 32;
    const int by = p.bob;  // the whole body moves with the bob
    const int liftL = p.strike ? 0 : std::max(0, p.stepA) / 2;
    const int liftR = p.strike ? 0 : std::max(0, p.stepB) / 2;
    // The cape hangs behind (or, from the back, over) the body.
    auto cape = [&](Canvas& l) {
        for (int y = 57; y < 91; ++y) {
            const int half = 15 + (y - 57) / 5;
            for (int x = cx - half; x <= cx + half; ++x) {
                const int fold = (x - cx + 40) % 7;
                put(l, x, y + by, o.cloth.c[fold == 0 ? 1 : fold < 3 ? 3 : 2]);
            }
        }
        fillRect(l, cx - 20, 89 + by, 41, 2, o.cloth.c[1]);
    };
    if (!back) {
        part(cell, o.cloth.c[0], cape);
    }
    // Legs: trousers and boots; a lifted leg stops three pixels short.
    for (const int side : {-1, 1}) {
        const int lift = side < 0 ? liftL : liftR;
        const int lx = side < 0 ? cx - 10 : cx + 2;
        part(cell, kInk, [&](Canvas& l) {
            cylinder(l, lx, 82 + by, 8, 11 - lift, kUnder);
            shadedBox(l, lx - 1, 91 - lift, 10, 8, 3, kBoot);
            fillRect(l, lx - 1, 91 - lift, 10, 2, kBoot.c[3]);
        });
    }
    // Tabard.
    part(cell, o.cloth.c[0], [&](Canvas& l) {
        for (int y = 76; y < 87; ++y) {
            const int half = 11 + (y - 76) / 3;
            fillRect(l, cx - half, y + by, 2 * half + 1, 1, o.cloth.c[2]);
        }
        fillRect(l, cx - 1, 78 + by, 3, 9, o.trim.c[2]);
        fillRect(l, cx - 14, 85 + by, 29, 2, o.trim.c[1]);
    });
    // Breastplate with the belt and an emblem.
    part(cell, kInk, [&](Canvas& l) {
        if (back) {
            shadedBox(l, cx - 14, 54 + by, 29, 26, 6, o.armour);
        } else {
            shadedBox(l, cx - 14, 54 + by, 29, 26, 6, o.armour);
            fillEllipse(l, cx + 0.5, 64.5 + by, 5, 5, o.trim.c[1]);
            fillEllipse(l, cx + 0.5, 64.5 + by, 4, 4, o.trim.c[3]);
            put(l, cx - 1, 62 + by, o.trim.c[4]);
        }
        fillRect(l, cx - 14, 75 + by, 29, 4, kLeather.c[2]);
        fillRect(l, cx - 14, 75 + by, 29, 1, kLeather.c[3]);
        if (!back) {
            fillRect(l, cx - 2, 75 + by, 5, 4, o.trim.c[3]);
            put(l, cx, 76 + by, kInk);
        }
    });
    if (back) {
        part(cell, o.cloth.c[0], cape);
    }
    // Arms: the strike arm reaches forward (down) or up with the blade.
    for (const int side : {-1, 1}) {
        const bool striking = p.strike && side == (back ? 1 : -1);
        const int ax = side < 0 ? cx - 22 : cx + 15;
        const int swing = p.strike ? 0 : (side < 0 ? p.stepB : p.stepA) / 3;
        if (striking) {
            continue;
        }
        part(cell, kInk, [&](Canvas& l) {
            cylinder(l, ax, 58 + by + swing, 7, 16, kUnder);
            shadedEllipse(l, ax + 3.5, 76 + by + swing, 4, 4, o.trim);
        });
    }
    if (p.strike) {
        const double hx = back ? cx + 16 : cx - 14;
        const double hy = back ? 44 + by : 84 + by;
        if (back) {
            // Raised arm first, the blade up over the head.
            part(cell, kInk, [&](Canvas& l) {
                thickLine(l, cx + 18, 58 + by, hx, hy + 4, 3.5, kUnder.c[2]);
                shadedEllipse(l, hx, hy, 4, 4, o.trim);
            });
            paintSlash(cell, o, cx + 2, 40 + by, 30, -std::numbers::pi * 0.95,
                       -std::numbers::pi * 0.15);
            paintBlade(cell, o, hx, hy - 3, hx + 2, 4);
        } else {
            paintSlash(cell, o, cx, 76 + by, 30, std::numbers::pi * 0.1, std::numbers::pi * 0.9);
            paintBlade(cell, o, hx, hy + 3, hx - 2, 124);
            part(cell, kInk, [&](Canvas& l) {
                thickLine(l, cx - 18, 60 + by, hx, hy - 3, 3.5, kUnder.c[2]);
                shadedEllipse(l, hx, hy, 4, 4, o.trim);
            });
        }
    }
    // Pauldrons.
    for (const int side : {-1, 1}) {
        part(cell, kInk, [&](Canvas& l) {
            shadedEllipse(l, cx + side * 17 + 0.5, 58 + by, 8, 6, o.armour);
            fillRect(l, cx + side * 17 - 7, 61 + by, 15, 2, o.trim.c[2]);
        });
    }
    // Head.
    part(cell, kInk, [&](Canvas& l) { paintHelmetFront(l, o, cx, 42 + by, !back); });
    paintPlume(cell, o, cx + 0.5, 20 + by, 0);
}

// Facing right (facing left is its mirror image).
void paintSide(Canvas& cell, const Outfit& o, const Pose& p) {
    const int cx = p.strike ? 29 : 32;
    const int by = p.bob;
    const int hip = 82 + by;
    auto leg = [&](int step, bool far) {
        const Ramp& cloth = far ? rampOf(kUnder.c[1]) : kUnder;
        const Ramp& boot = far ? rampOf(kBoot.c[1]) : kBoot;
        const int lift = (!p.strike && step < 0 && std::abs(step) < 3) ? 2 : 0;
        const double fx = cx + step;
        part(cell, kInk, [&](Canvas& l) {
            thickLine(l, cx + 0.5, hip, fx + 0.5, 93 - lift, 3.6, cloth.c[2]);
            thickLine(l, cx - 1.5, hip, fx - 1.5, 93 - lift, 1.0, cloth.c[3]);
            shadedBox(l, static_cast<int>(fx) - 4, 91 - lift, 12, 8, 3, boot);
        });
    };
    auto arm = [&](bool far, int swing) {
        const Ramp& sleeve = far ? rampOf(kUnder.c[1]) : kUnder;
        part(cell, kInk, [&](Canvas& l) {
            thickLine(l, cx, 59 + by, cx + swing, 73 + by, 3.4, sleeve.c[2]);
            shadedEllipse(l, cx + swing + 0.5, 75 + by, 4, 4, far ? rampOf(o.trim.c[1]) : o.trim);
        });
    };
    // Far side first: arm, leg, cape.
    if (!p.strike) {
        arm(true, -p.swing);
    }
    leg(p.stepB, true);
    part(cell, o.cloth.c[0], [&](Canvas& l) {
        for (int y = 57; y < 90; ++y) {
            const int back = 9 + (y - 57) / 4 + (p.strike ? 3 : std::abs(p.swing) / 2);
            fillRect(l, cx - back, y + by, back, 1, o.cloth.c[(y / 4) % 2 == 0 ? 2 : 1]);
        }
    });
    leg(p.stepA, false);
    // Tabard, body and belt.
    part(cell, o.cloth.c[0], [&](Canvas& l) {
        for (int y = 76; y < 89; ++y) {
            const int half = 8 + (y - 76) / 3;
            fillRect(l, cx - half, y + by, 2 * half, 1, o.cloth.c[2]);
        }
        fillRect(l, cx - 12, 87 + by, 24, 2, o.trim.c[1]);
    });
    part(cell, kInk, [&](Canvas& l) {
        shadedBox(l, cx - 10, 54 + by, 21, 26, 6, o.armour);
        fillRect(l, cx - 10, 75 + by, 21, 4, kLeather.c[2]);
        fillRect(l, cx - 10, 75 + by, 21, 1, kLeather.c[3]);
        fillRect(l, cx + 5, 75 + by, 4, 4, o.trim.c[3]);
    });
    // Head, face turned to the right.
    part(cell, kInk, [&](Canvas& l) {
        const int hy = 42 + by;
        shadedEllipse(l, cx + 0.5, hy, 12, 13, o.armour);
        fillRect(l, cx - 12, hy - 3, 25, 3, o.trim.c[2]);
        fillRect(l, cx - 12, hy - 3, 25, 1, o.trim.c[4]);
        fillRect(l, cx + 3, hy, 10, 11, kSkin.c[2]);
        fillRect(l, cx + 3, hy, 10, 2, kSkin.c[1]);
        fillRect(l, cx + 3, hy, 2, 11, kSkin.c[1]);
        fillRect(l, cx + 8, hy + 4, 2, 3, kInk);
        put(l, cx + 9, hy + 4, 0xFFFFFF);
        put(l, cx + 13, hy + 6, kSkin.c[2]);
        fillRect(l, cx - 1, hy + 1, 3, 10, o.armour.c[1]);
    });
    paintPlume(cell, o, cx - 1.5, 20 + by, -5);
    // Near arm: swinging, or thrust forward with the blade.
    if (p.strike) {
        const double hx = cx + 19;
        const double hy = 64 + by;
        paintSlash(cell, o, cx + 2, hy, 30, -std::numbers::pi * 0.42, std::numbers::pi * 0.42);
        part(cell, kInk, [&](Canvas& l) {
            thickLine(l, cx + 1, 59 + by, hx - 3, hy, 3.4, kUnder.c[2]);
            shadedEllipse(l, hx, hy, 4, 4, o.trim);
        });
        paintBlade(cell, o, hx + 3, hy, 63, hy - 2);
    } else {
        arm(false, p.swing);
    }
    part(cell, kInk, [&](Canvas& l) {
        shadedEllipse(l, cx + 0.5, 58 + by, 7, 5, o.armour);
        fillRect(l, cx - 6, 61 + by, 13, 2, o.trim.c[2]);
    });
}

Canvas paintCell(int player, Facing facing, int frame) {
    Canvas cell = makeCanvas(64, 128);
    const Outfit o = outfitOf(player);
    const Pose p = poseOf(facing, frame);
    if (facing == kDown || facing == kUp) {
        paintFrontBack(cell, o, p);
    } else {
        paintSide(cell, o, p);
        if (facing == kLeft) {
            cell = mirrored(cell);
        }
    }
    return cell;
}

}  // namespace

Canvas paintFighters() {
    Canvas cv = makeCanvas(640, 512);
    const Facing rows[4] = {kDown, kLeft, kRight, kUp};
    for (int player = 0; player < 2; ++player) {
        for (int row = 0; row < 4; ++row) {
            for (int frame = 0; frame < 5; ++frame) {
                blit(cv, paintCell(player, rows[row], frame), 320 * player + 64 * frame, 128 * row);
            }
        }
    }
    return cv;
}
