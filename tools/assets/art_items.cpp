// The item sheet: the thrown bolt flying up/down and left/right, the bonus
// token, and the settings screen's three level icons, drawn from the level
// files themselves so they always show the real layouts.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

#include "art.h"
#include "style.h"

namespace {

// A bolt of energy, long along one axis: dark edge, orange glow, yellow body,
// white-hot core, with sparks round it. Symmetric, as it flies both ways.
void paintBolt(Canvas& cv, int ox, bool vertical) {
    Canvas b = makeCanvas(64, 64);
    const double len = 19;
    const double wid = 7;
    const double rx = vertical ? wid : len;
    const double ry = vertical ? len : wid;
    fillEllipse(b, 32, 32, rx, ry, 0xE05A10);
    fillEllipse(b, 32, 32, rx * 0.72, ry * 0.8, 0xFFB020);
    fillEllipse(b, 32, 32, rx * 0.42, ry * 0.6, 0xFFF4A0);
    fillEllipse(b, 32, 32, rx * 0.2, ry * 0.38, 0xFFFFFF);
    // A spinning four-pointed star at its heart.
    for (int k = -9; k <= 9; ++k) {
        const int w = std::max(0, 2 - std::abs(k) / 4);
        fillRect(b, 32 + k, 32 - w / 2, 1, w + 1, 0xFFFFFF);
        fillRect(b, 32 - w / 2, 32 + k, w + 1, 1, 0xFFFFFF);
    }
    outline(b, kInk);
    // Sparks trailing on both sides.
    const int sparks[6][2] = {{-3, -26}, {4, -23}, {-5, 22}, {3, 26}, {6, -14}, {-6, 14}};
    for (const auto& s : sparks) {
        const int x = 32 + (vertical ? s[0] : s[1]);
        const int y = 32 + (vertical ? s[1] : s[0]);
        put(b, x, y, 0xFFE070);
        put(b, x + 1, y, 0xE05A10);
        put(b, x, y + 1, 0xE05A10);
    }
    blit(cv, b, ox, 0);
}

// True inside a five-pointed star, point up, of the given outer and inner radii.
bool inStar(double dx, double dy, double outer, double inner) {
    const double a = std::atan2(dx, -dy);
    const double sector = 2 * std::numbers::pi / 5;
    const double k = std::fmod(a + 2 * std::numbers::pi + sector / 2, sector) - sector / 2;
    // Distance to the star's edge along this angle, between a point and a notch.
    const double t = std::abs(k) / (sector / 2);
    const double px = outer;
    const double nx = inner * std::cos(sector / 2);
    const double ny = inner * std::sin(sector / 2);
    // Intersect the ray at angle t*sector/2 with the segment point-notch.
    const double ang = t * sector / 2;
    const double ux = std::cos(ang);
    const double uy = std::sin(ang);
    const double ex = nx - px;
    const double ey = ny;
    const double denom = ux * ey - uy * ex;
    const double reach = denom == 0 ? outer : (px * ey) / denom;
    return std::hypot(dx, dy) < reach;
}

// The bonus token: a gold coin with a star and a glint.
void paintToken(Canvas& cv, int ox, int oy, double r) {
    Canvas t = makeCanvas(64, 64);
    const double c = 32;
    fillEllipse(t, c, c, r, r, 0x9A5A10);
    shadedEllipse(t, c, c, r - 1, r - 1, rampOf(0xE8B030));
    fillEllipse(t, c + 0.5, c + 0.5, r * 0.72, r * 0.72, 0xB07418);
    fillEllipse(t, c, c, r * 0.68, r * 0.68, 0xF0C040);
    // A five-pointed star, embossed: a dark rim, then a light body.
    for (const double grow : {1.2, 0.0}) {
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                if (inStar(x + 0.5 - c, y + 0.5 - c, r * 0.62 + grow, r * 0.27 + grow * 0.5)) {
                    put(t, x, y, grow > 0 ? 0x9A5A10 : (x + y < 64 ? 0xFFF8D0 : 0xFFE070));
                }
            }
        }
    }
    outline(t, kInk);
    // Glint.
    const int gx = static_cast<int>(c - r * 0.5);
    const int gy = static_cast<int>(c - r * 0.55);
    put(t, gx, gy, 0xFFFFFF);
    put(t, gx + 1, gy, 0xFFFFFF);
    put(t, gx, gy + 1, 0xFFFFFF);
    blit(cv, t, ox, oy);
    // Sparkles round it.
    const int sx = ox + static_cast<int>(c + r * 0.9);
    const int sy = oy + static_cast<int>(c - r * 0.9);
    for (int k = -3; k <= 3; ++k) {
        put(cv, sx + k, sy, std::abs(k) < 2 ? 0xFFFFFF : 0xFFE080);
        put(cv, sx, sy + k, std::abs(k) < 2 ? 0xFFFFFF : 0xFFE080);
    }
}

struct Placed {
    int type;
    int cell;
};

std::vector<Placed> parseLevel(const std::string& bytes) {
    std::vector<Placed> out;
    for (std::size_t i = 0; i + 5 <= bytes.size(); i += 5) {
        const std::string rec = bytes.substr(i, 5);
        out.push_back(
            Placed{std::atoi(rec.substr(0, 2).c_str()), std::atoi(rec.substr(3, 2).c_str())});
    }
    return out;
}

Colour obstacleColour(int type) {
    const Colour colours[10] = {0xA8703A, 0x8A8CA0, 0xC8C0B0, 0x9A5C2C, 0x4E9A36,
                                0x2A6AAE, 0x857A70, 0xE86020, 0x8A5A30, 0x6878A0};
    return colours[((type % 10) + 10) % 10];
}

// A level icon: a map of the arena, one 5 x 6 block per grid cell, with
// each fighter's corner and the token marked.
void paintLevelIcon(Canvas& cv, int ox, const std::vector<Placed>& level,
                    const std::string& label) {
    const int mx = ox + 4;
    const int my = 14;
    fillRect(cv, ox, 0, 64, 64, 0x2A2540);
    fillRect(cv, ox, 0, 64, 9, 0x1C1830);
    fillRect(cv, ox, 8, 64, 1, kGold);
    fillRect(cv, ox + 2, 10, 60, 50, 0x4A4460);
    drawText(cv, label, ox + 30, 1, TextStyle{1, 1, 0, kGoldLight, kGold, kKey, kKey});
    fillRect(cv, mx - 1, my - 1, 57, 44, kInk);
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 11; ++c) {
            const Colour tile = ((r + c) % 2 == 0) ? 0x9A9282 : 0x8E8676;
            fillRect(cv, mx + 5 * c, my + 6 * r, 5, 6, tile);
        }
    }
    for (const Placed& p : level) {
        if (p.cell < 0 || p.cell > 76) {
            continue;
        }
        const int x = mx + 5 * (p.cell % 11);
        const int y = my + 6 * (p.cell / 11);
        if (p.type == 99) {
            fillRect(cv, x + 1, y + 1, 3, 4, 0xFFD040);
            put(cv, x + 1, y + 1, 0xFFFFC0);
            continue;
        }
        const Colour c = obstacleColour(p.type);
        fillRect(cv, x, y, 5, 6, c);
        fillRect(cv, x, y, 5, 1, scale(c, 1.3));
        fillRect(cv, x, y + 5, 5, 1, scale(c, 0.6));
    }
    // The fighters' corners.
    fillRect(cv, mx + 1, my + 1, 3, 4, 0xE03C28);
    fillRect(cv, mx + 51, my + 37, 3, 4, 0x2C8CE8);
    // Frame lights.
    for (const int x : {ox + 6, ox + 57}) {
        put(cv, x, 4, 0xFFB040);
        put(cv, x, 3, 0xFFE890);
    }
}

}  // namespace

Canvas paintItems(const std::string& lv1, const std::string& lv2) {
    Canvas cv = makeCanvas(384, 64);
    paintBolt(cv, 0, true);
    paintBolt(cv, 64, false);
    paintToken(cv, 128, 0, 15);
    paintLevelIcon(cv, 192, parseLevel(lv1), "1");
    paintLevelIcon(cv, 256, {}, "");
    paintLevelIcon(cv, 320, parseLevel(lv2), "2");
    return cv;
}

Canvas paintIcon() {
    Canvas cv = makeCanvas(64, 64);
    paintToken(cv, 0, 0, 15);
    // The window icon is the token, cut down to 32 x 32.
    Canvas icon = makeCanvas(32, 32);
    blitPart(icon, cv, 16, 16, 32, 32, 0, 0);
    return icon;
}

Canvas paintEmblem(int size) {
    // The token again, drawn at the size asked for rather than cut from the
    // 64-pixel cell: a thick dark edge, the shaded coin, the embossed star, a
    // glint, and a four-pointed sparkle at its shoulder.
    Canvas cv = makeCanvas(size, size);
    const double s = size;
    const double c = s * 0.5;
    const double r = s * 0.43;
    const double ink = std::max(1.0, s * 0.035);
    fillEllipse(cv, c, c, r + ink, r + ink, kInk);
    fillEllipse(cv, c, c, r, r, 0x9A5A10);
    shadedEllipse(cv, c, c, r * 0.93, r * 0.93, rampOf(0xE8B030));
    fillEllipse(cv, c + s * 0.008, c + s * 0.008, r * 0.72, r * 0.72, 0xB07418);
    fillEllipse(cv, c, c, r * 0.68, r * 0.68, 0xF0C040);
    for (const double grow : {s * 0.03, 0.0}) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (inStar(x + 0.5 - c, y + 0.5 - c, r * 0.6 + grow, r * 0.26 + grow * 0.5)) {
                    put(cv, x, y, grow > 0 ? 0x9A5A10 : (x + y < size ? 0xFFF8D0 : 0xFFE070));
                }
            }
        }
    }
    fillEllipse(cv, c - r * 0.52, c - r * 0.52, r * 0.09, r * 0.13, 0xFFFFFF);
    // The sparkle: a four-pointed star (an astroid), outlined so it reads on
    // any background.
    const double sx = c + r * 0.74;
    const double sy = c - r * 0.74;
    for (const auto& [reach, colour] : {std::pair{s * 0.17, kInk}, std::pair{s * 0.14, 0xFFE080u},
                                        std::pair{s * 0.07, 0xFFFFFFu}}) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const double dx = std::abs(x + 0.5 - sx);
                const double dy = std::abs(y + 0.5 - sy);
                if (std::sqrt(dx) + std::sqrt(dy) <= std::sqrt(reach)) {
                    put(cv, x, y, colour);
                }
            }
        }
    }
    return cv;
}
