// The menu's pictures: the buttons, the background with the title, the
// information panel and the window icon.

#include <cmath>
#include <tuple>

#include "art.h"
#include "rng.h"
#include "style.h"

namespace {

// One button, normal or lit. The normal one sits 3 pixels inside its cell;
// the lit one fills the cell with a glowing rim in those 3 pixels.
void paintButton(Canvas& cv, int top, const std::string& label, bool lit) {
    const int inset = lit ? 0 : 3;
    const int x = inset;
    const int y = top + inset;
    const int w = 300 - 2 * inset;
    const int h = 64 - 2 * inset;
    const int rad = 12 - inset;
    if (lit) {
        // The glow: warm bands fading inwards.
        const Colour glow[3] = {0xB8620E, 0xE89A30, 0xFFD878};
        for (int k = 0; k < 3; ++k) {
            for (int j = 0; j < h - 2 * k; ++j) {
                for (int i = 0; i < w - 2 * k; ++i) {
                    if (inRoundBox(x + k + i, y + k + j, x + k, y + k, w - 2 * k, h - 2 * k,
                                   rad - k)) {
                        put(cv, x + k + i, y + k + j, glow[k]);
                    }
                }
            }
        }
    }
    const int fx = 3;
    const int fy = top + 3;
    const int fw = 294;
    const int fh = 58;
    // Outline, then the gold frame, then the face.
    for (int j = 0; j < fh; ++j) {
        for (int i = 0; i < fw; ++i) {
            const int px = fx + i;
            const int py = fy + j;
            if (!inRoundBox(px, py, fx, fy, fw, fh, 9)) {
                continue;
            }
            Colour c = kInk;
            if (inRoundBox(px, py, fx + 1, fy + 1, fw - 2, fh - 2, 8)) {
                // The frame: bevelled gold, lighter at the top.
                const double t = static_cast<double>(j) / fh;
                c = mix(lit ? 0xFFF0B0 : kGoldLight, lit ? 0xC07A20 : kGoldDark, t);
            }
            if (inRoundBox(px, py, fx + 4, fy + 4, fw - 8, fh - 8, 5)) {
                c = kInk;
            }
            if (inRoundBox(px, py, fx + 5, fy + 5, fw - 10, fh - 10, 4)) {
                const double t = static_cast<double>(j - 5) / (fh - 10);
                const Colour hi = lit ? 0x5F7CC8 : 0x3E4F86;
                const Colour lo = lit ? 0x2A3C8A : 0x1C2550;
                c = mix(hi, lo, t);
                // A sheen across the upper half of the face.
                if (j < fh / 2 - 2 && j > 6) {
                    c = mix(c, 0xFFFFFF, lit ? 0.10 : 0.06);
                }
            }
            put(cv, px, py, c);
        }
    }
    // Rivets in the frame's corners.
    for (const int rx : {fx + 10, fx + fw - 11}) {
        for (const int ry : {fy + 2, fy + fh - 3}) {
            put(cv, rx, ry, kInk);
            put(cv, rx + 1, ry, lit ? 0xFFFFFF : 0xFFF0C0);
        }
    }
    // Gems left and right of the label.
    for (const int gx : {fx + 22, fx + fw - 23}) {
        const int gy = fy + fh / 2;
        for (int d = -5; d <= 5; ++d) {
            const int half = 5 - std::abs(d);
            for (int e = -half; e <= half; ++e) {
                Colour c = (d + e < 0) ? (lit ? 0xFF9C8C : 0xE0504A) : (lit ? 0xC8283A : 0x8A1626);
                if (std::abs(e) == half || std::abs(d) == 5) {
                    c = kInk;
                }
                put(cv, gx + e, gy + d, c);
            }
        }
        put(cv, gx - 1, gy - 2, 0xFFFFFF);
    }
    TextStyle st{3, 3, 0, lit ? 0xFFFFFFu : 0xFFF4D0u, lit ? 0xFFD050u : 0xE0A840u, kInk, 0x0A0612};
    drawTextCentred(cv, label, 150, top + 22, st);
}

}  // namespace

Canvas paintButtons() {
    Canvas cv = makeCanvas(300, 768);
    const char* labels[6] = {"Jouer", "Information", "Option", "Quitter", "Lancer", "Retour"};
    for (int b = 0; b < 6; ++b) {
        paintButton(cv, 128 * b, labels[b], false);
        paintButton(cv, 128 * b + 64, labels[b], true);
    }
    return cv;
}

namespace {

// A ridge line across the screen: a sum of a few seeded waves.
double ridge(double x, double base, double amp, std::uint64_t seed) {
    Rng rng{seed};
    double y = base;
    double a = amp;
    double f = 0.006;
    for (int k = 0; k < 4; ++k) {
        y += a * std::sin(x * f + nextUnit(rng) * 6.28);
        a *= 0.5;
        f *= 2.3;
    }
    return y;
}

void paintSky(Canvas& cv, Rng& rng) {
    // Night above, a dusky glow along the horizon behind the mountains.
    for (int y = 0; y < 600; ++y) {
        Colour c = mix(0x080818, 0x1E1A44, std::min(1.0, y / 250.0));
        if (y > 250) {
            c = mix(0x1E1A44, 0x5E3E6C, std::min(1.0, (y - 250) / 150.0));
        }
        fillRect(cv, 0, y, 800, 1, c);
    }
    for (int k = 0; k < 260; ++k) {
        const int x = nextInt(rng, 800);
        const int y = nextInt(rng, 330);
        const double fade = 1.0 - y / 360.0;
        put(cv, x, y, mix(at(cv, x, y), nextInt(rng, 4) == 0 ? 0xFFE8B0 : 0xE8F0FF, fade));
        if (nextInt(rng, 14) == 0) {
            for (const auto& d :
                 {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                tint(cv, x + d.first, y + d.second, 0xC8D8FF, 0.5 * fade);
            }
        }
    }
    // The moon and its halo.
    for (int y = 20; y < 180; ++y) {
        for (int x = 580; x < 760; ++x) {
            const double d = std::hypot(x - 676, y - 86);
            if (d < 80) {
                tint(cv, x, y, 0x8C8CC8, 0.22 * (1 - d / 80) * (1 - d / 80));
            }
        }
    }
    shadedEllipse(cv, 676, 86, 30, 30, rampOf(0xE8E0C4));
    for (const auto& c : {std::pair{668, 78}, std::pair{686, 96}, std::pair{664, 100}}) {
        fillEllipse(cv, c.first, c.second, 4, 3, 0xC8C0A4);
    }
}

void paintLandscape(Canvas& cv, Rng& rng) {
    // Far mountains, then near hills, each a little darker.
    for (int x = 0; x < 800; ++x) {
        const int far = static_cast<int>(ridge(x, 330, 46, 11));
        // Snow on the highest peaks.
        const int snow = far + std::max(0, (296 - far) / 2);
        for (int y = far; y < 600; ++y) {
            Colour c = mix(0x443C74, 0x2A2450, std::min(1.0, (y - far) / 120.0));
            if (y < snow) {
                c = (x / 3 + y) % 4 == 0 ? 0x6E6A9E : 0x9490C0;
            }
            put(cv, x, y, c);
        }
        const int nearTop = static_cast<int>(ridge(x, 410, 30, 23));
        for (int y = nearTop; y < 600; ++y) {
            put(cv, x, y, mix(0x1C1834, 0x120E22, std::min(1.0, (y - nearTop) / 160.0)));
        }
    }
    // Mist between the two.
    for (int y = 360; y < 440; ++y) {
        const double t = 1 - std::abs(y - 400) / 40.0;
        for (int x = 0; x < 800; ++x) {
            tint(cv, x, y, 0x6A5A88, 0.18 * t);
        }
    }
    // A castle on the near hills, its windows lit.
    auto tower = [&](int x, int w, int top) {
        fillRect(cv, x, top, w, 600 - top, 0x14102A);
        for (int k = 0; k < w; k += 6) {
            fillRect(cv, x + k, top - 5, 4, 5, 0x14102A);
        }
        for (int wy = top + 14; wy < 450; wy += 22) {
            if (nextInt(rng, 3) != 0) {
                fillRect(cv, x + w / 2 - 1, wy, 3, 5, 0xFFC860);
                put(cv, x + w / 2, wy, 0xFFF0B0);
            }
        }
    };
    auto curtain = [&](int x, int w, int top) {
        fillRect(cv, x, top, w, 600 - top, 0x14102A);
        for (int k = x; k < x + w; k += 8) {
            fillRect(cv, k, top - 6, 5, 6, 0x14102A);
        }
    };
    curtain(40, 230, 400);
    tower(30, 34, 330);
    tower(110, 26, 360);
    tower(180, 40, 300);
    fillRect(cv, 196, 270, 8, 30, 0x14102A);  // the keep's spire
    fillRect(cv, 200, 262, 1, 8, 0x14102A);
    tower(250, 30, 350);
    curtain(560, 210, 420);
    tower(560, 30, 370);
    tower(650, 44, 320);
    tower(740, 28, 360);
    // Flags on the two tallest towers, one per fighter.
    for (const auto& f : {std::tuple{200, 262, 0xC83A2Eu}, std::tuple{672, 300, 0x2E72D8u}}) {
        const auto [fx, fy, col] = f;
        fillRect(cv, fx, fy - 12, 1, 14, 0x14102A);
        for (int j = 0; j < 7; ++j) {
            fillRect(cv, fx + 1, fy - 12 + j, 12 - std::abs(j - 3), 1,
                     j < 3 ? scale(col, 1.2) : col);
        }
    }
    // The ground in front, darkest at the bottom.
    for (int y = 520; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            tint(cv, x, y, 0x06040C, (y - 520) / 110.0);
        }
    }
}

void paintLogo(Canvas& cv) {
    const std::string title = "BREVALIS";
    const TextStyle face{7, 8, 1, 0xFFF6C8, 0xE09030, kInk, kKey};
    const int x = 400 - textWidth(title, face) / 2;
    const int y = 26;
    // Extrusion: the letters' depth, in bronze, going down and right.
    Canvas depth = makeCanvas(800, 160);
    for (int k = 6; k >= 1; --k) {
        const Colour c = mix(0x5A3210, 0x8A5420, (6 - k) / 6.0);
        drawText(depth, title, x + k, y + k, TextStyle{7, 8, 1, c, c, kKey, kKey});
    }
    outline(depth, kInk);
    blit(cv, depth, 0, 0);
    drawText(cv, title, x, y, face);
    // A light streak across the top of the letters.
    for (int i = x; i < x + textWidth(title, face); ++i) {
        for (int j = y; j < y + 8; ++j) {
            if (at(cv, i, j) != kInk && red(at(cv, i, j)) > 200 && (i + j) % 9 < 2) {
                put(cv, i, j, 0xFFFFFF);
            }
        }
    }
    drawTextCentred(cv, "arene et quiz", 400, 112,
                    TextStyle{2, 2, 0, 0xE8E0F8, 0xB0A8D8, kInk, kKey});
    // Sword-like rules either side of the subtitle.
    for (const int side : {-1, 1}) {
        const int x0 = side < 0 ? 200 : 500;
        fillRect(cv, x0, 118, 100, 3, kInk);
        fillRect(cv, x0 + 1, 119, 98, 1, kGold);
    }
}

}  // namespace

Canvas paintMenuBackground() {
    Canvas cv = makeCanvas(800, 600, 0x000000);
    Rng rng{0xB2E7A11};
    paintSky(cv, rng);
    paintLandscape(cv, rng);
    paintLogo(cv);
    return cv;
}

namespace {

// Writes a line in which bracketed words (the keys and buttons) stand out.
void richLine(Canvas& cv, const std::string& text, int x, int y) {
    const TextStyle plain{2, 2, 0, kBrownInk, kBrownInk, kKey, kKey};
    const TextStyle key{2, 2, 0, 0x9A1C10, 0x6A1008, kKey, kKey};
    bool inKey = false;
    int pen = x;
    for (const char ch : text) {
        if (ch == '[' || ch == ']') {
            inKey = ch == '[';
            continue;
        }
        const TextStyle& st = inKey ? key : plain;
        drawText(cv, std::string(1, ch), pen, y, st);
        pen += advance(st);
    }
}

void heading(Canvas& cv, const std::string& text, int y, Colour c) {
    drawText(cv, text, 20, y, TextStyle{2, 2, 1, c, scale(c, 0.7), kKey, kKey});
    fillRect(cv, 20, y + 16, textWidth(text, TextStyle{2, 2, 1}) + 2, 1, scale(c, 0.7));
}

}  // namespace

namespace {

constexpr Colour kPlayer0Ink = 0xA02820;
constexpr Colour kPlayer1Ink = 0x1E4AA0;
constexpr int kKeyUnit = 13;  // one key's pitch in the keyboard picture

// A word in a plain colour, as the tables write it.
void word(Canvas& cv, const std::string& text, int x, int y, Colour c) {
    drawText(cv, text, x, y, TextStyle{2, 2, 0, c, c, kKey, kKey});
}

// One key of the keyboard picture, `units` quarter-keys from the left of its
// row (so 6 is one key and a half), `wide` quarter-keys wide.
struct Keycap {
    int row;
    int at;
    int wide;
    Colour fill;
    char label;  // 0 none; '^', 'v', '<', '>' draw an arrow
};

void paintArrow(Canvas& cv, int cx, int cy, char dir, Colour c) {
    for (int k = 0; k < 4; ++k) {
        for (int j = -k; j <= k; ++j) {
            switch (dir) {
                case '^':
                    put(cv, cx + j, cy - 2 + k, c);
                    break;
                case 'v':
                    put(cv, cx + j, cy + 1 - k, c);
                    break;
                case '<':
                    put(cv, cx - 2 + k, cy + j, c);
                    break;
                default:
                    put(cv, cx + 1 - k, cy + j, c);
                    break;
            }
        }
    }
}

void paintKeycap(Canvas& cv, int x0, int y0, const Keycap& k) {
    const int x = x0 + k.at * kKeyUnit / 4;
    const int y = y0 + k.row * kKeyUnit;
    const int w = k.wide * kKeyUnit / 4 - 1;
    const int h = kKeyUnit - 1;
    fillRect(cv, x, y, w, h, kInk);
    fillRect(cv, x + 1, y + 1, w - 2, h - 2, k.fill);
    fillRect(cv, x + 1, y + h - 2, w - 2, 1, scale(k.fill, 0.75));  // the key's front edge
    const Colour mark = k.fill == kParchment ? kBrownInk : 0xFFFFFF;
    if (k.label == '^' || k.label == 'v' || k.label == '<' || k.label == '>') {
        paintArrow(cv, x + w / 2, y + h / 2 - 1, k.label, mark);
    } else if (k.label != 0) {
        drawText(cv, std::string(1, k.label), x + (w - kGlyphW) / 2, y + 2,
                 TextStyle{1, 1, 0, mark, mark, kKey, kKey});
    }
}

// A keyboard seen from above: the four main rows and the arrows, with the
// keys of the shared layout in each player's colour. Only the keys that sit
// at the same place on every keyboard carry a letter.
void paintSharedKeyboard(Canvas& cv, int x0, int y0) {
    const Colour plain = kParchment;
    const Colour p0 = kPlayer0Ink;
    const Colour p1 = kPlayer1Ink;
    // Rows in quarter-keys: tab 6 + 12 keys + 6; caps 7 + 11 keys + 9;
    // shift 9 + 10 keys + 11; bottom 5 5 5 25 5 5 5 5.
    fillRect(cv, x0 - 3, y0 - 3, 60 * kKeyUnit / 4 + 5, 4 * kKeyUnit + 5, kGoldDark);
    fillRect(cv, x0 + 62 * kKeyUnit / 4 - 3, y0 + 2 * kKeyUnit - 3, 12 * kKeyUnit / 4 + 5,
             2 * kKeyUnit + 5, kGoldDark);
    paintKeycap(cv, x0, y0, {0, 0, 6, plain, 0});
    for (int k = 0; k < 12; ++k) {
        paintKeycap(cv, x0, y0, {0, 6 + 4 * k, 4, k == 2 ? p0 : plain, k == 2 ? 'E' : '\0'});
    }
    paintKeycap(cv, x0, y0, {0, 54, 6, plain, 0});
    paintKeycap(cv, x0, y0, {1, 0, 7, plain, 0});
    const char home[11] = {0, 'S', 'D', 'F', 0, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < 11; ++k) {
        paintKeycap(cv, x0, y0, {1, 7 + 4 * k, 4, home[k] != 0 ? p0 : plain, home[k]});
    }
    paintKeycap(cv, x0, y0, {1, 51, 9, plain, 0});
    paintKeycap(cv, x0, y0, {2, 0, 9, p0, 0});
    for (int k = 0; k < 10; ++k) {
        paintKeycap(cv, x0, y0, {2, 9 + 4 * k, 4, plain, 0});
    }
    paintKeycap(cv, x0, y0, {2, 49, 11, p1, 0});
    const int bottom[8][2] = {{0, 5},  {5, 5},  {10, 5}, {15, 25},
                              {40, 5}, {45, 5}, {50, 5}, {55, 5}};
    for (int k = 0; k < 8; ++k) {
        const Colour c = k == 0 ? p0 : k == 7 ? p1 : plain;
        paintKeycap(cv, x0, y0, {3, bottom[k][0], bottom[k][1], c, 0});
    }
    paintKeycap(cv, x0, y0, {2, 66, 4, p1, '^'});
    paintKeycap(cv, x0, y0, {3, 62, 4, p1, '<'});
    paintKeycap(cv, x0, y0, {3, 66, 4, p1, 'v'});
    paintKeycap(cv, x0, y0, {3, 70, 4, p1, '>'});
}

// A table of the three actions against the two players: the header row names
// the players in their colours.
struct ControlsTable {
    int x, y;        // the action column
    int col0, col1;  // each player's column
    const char* cells[3][2];
};

void paintTable(Canvas& cv, const ControlsTable& t) {
    constexpr int kRow = 18;
    word(cv, "joueur 0", t.col0, t.y, kPlayer0Ink);
    word(cv, "joueur 1", t.col1, t.y, kPlayer1Ink);
    const char* actions[3] = {"marcher", "frapper", "lancer"};
    for (int r = 0; r < 3; ++r) {
        const int y = t.y + kRow * (r + 1);
        word(cv, actions[r], t.x, y, kBrownInk);
        word(cv, t.cells[r][0], t.col0, y, 0x6A1008);
        word(cv, t.cells[r][1], t.col1, y, 0x102A68);
    }
}

}  // namespace

Canvas paintInfoPanel() {
    const int w = 656;
    const int h = 286;
    Canvas cv = makeCanvas(w, h);
    Rng rng{31};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!inRoundBox(x, y, 0, 0, w, h, 8)) {
                continue;
            }
            Colour c = kInk;
            if (inRoundBox(x, y, 2, 2, w - 4, h - 4, 6)) {
                c = y < 34 ? mix(0x5A3A26, 0x3A2418, y / 34.0) : 0x6A4428;
            }
            if (y >= 36 && inRoundBox(x, y, 6, 36, w - 12, h - 42, 4)) {
                const double ex = std::min(x - 6, w - 7 - x) / 20.0;
                const double ey = std::min(y - 36, h - 7 - y) / 20.0;
                c = mix(kParchmentDark, kParchment, std::min(1.0, std::min(ex, ey)));
                c = scale(c, 1.0 + (nextUnit(rng) - 0.5) * 0.035);
            }
            put(cv, x, y, c);
        }
    }
    fillRect(cv, 2, 33, w - 4, 1, kGold);
    fillRect(cv, 2, 34, w - 4, 1, kGoldDark);

    // Without a gamepad two people share the keyboard, one at each end.
    const ControlsTable shared{
        276,
        58,
        372,
        516,
        {{"E S D F", "fleches"}, {"Ctrl gauche", "Ctrl droit"}, {"Maj gauche", "Maj droite"}}};
    heading(cv, "Sans manette : un clavier pour deux", 40, 0x6A4418);
    paintSharedKeyboard(cv, 22, 66);
    paintTable(cv, shared);

    // With a gamepad, player 0 takes it (and the mouse); a second one is player 1's.
    const ControlsTable gamepad{20,
                                150,
                                128,
                                404,
                                {{"croix ou stick", "fleches"},
                                 {"bouton 1, clic gauche", "q ou Ctrl droit"},
                                 {"bouton 3, clic droit", "w ou Maj droite"}}};
    heading(cv, "Avec manette (la 2e au joueur 1)", 132, 0x6A4418);
    paintTable(cv, gamepad);

    richLine(cv, "seul : le clavier du joueur 1 ou une manette", 20, 224);
    richLine(cv, "quiz : [frapper] = reponse 1, [lancer] = reponse 2", 20, 242);
    richLine(cv, "[p] pause  [espace] reprendre  [echap] quitter", 20, 260);
    return cv;
}
