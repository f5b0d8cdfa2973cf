// The menu's pictures: the buttons, the background with the title, the
// information panel and the window icon.

#include <cmath>

#include "art.h"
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
