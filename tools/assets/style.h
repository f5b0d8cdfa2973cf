#pragma once
// Colours and text styles shared by several sheets, so the menu, the HUD and
// the arena speak one visual language.

#include "pixfont.h"

// The near-black that outlines every figure.
constexpr Colour kInk = 0x1A1222;
// Gold trim of the menu and the panels.
constexpr Colour kGoldDark = 0x7A4E1E;
constexpr Colour kGold = 0xD09A3A;
constexpr Colour kGoldLight = 0xF6D77E;
// Parchment of the interlude and information panels.
constexpr Colour kParchment = 0xEEDDB4;
constexpr Colour kParchmentDark = 0xD7BF8C;
// Ink of the texts written on parchment.
constexpr Colour kBrownInk = 0x3A2414;

// The large game font: cream fading to gold, dark edge, hard shadow.
inline TextStyle largeStyle() {
    return TextStyle{2, 3, 0, 0xFFFBEA, 0xF2C35A, kInk, 0x000000};
}
// The small game font: deep blue with a pale edge.
inline TextStyle smallStyle() {
    return TextStyle{1, 2, 1, 0x1E2C78, 0x0C1240, 0xF8F0DC, kKey};
}
