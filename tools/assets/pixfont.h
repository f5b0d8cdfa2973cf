#pragma once
// The generator's own 5 x 7 pixel font (with descenders for the lower case),
// from which the two game fonts, the button labels, the logo and the
// information panel are drawn at various scales.

#include <string>

#include "canvas.h"

constexpr int kGlyphW = 5;
constexpr int kGlyphH = 9;  // seven rows above the baseline, two below

// The rows of a character's glyph, bit 4 being the leftmost column; a
// character the font lacks draws as blank.
const int* glyphRows(char ch);

// How a text is painted: each font pixel becomes an sx x sy block, widened by
// `bold` extra columns; the fill runs from `top` to `bottom` over the glyph
// height; a 1-pixel `edge` goes round it (kKey for none) and a `shadow` is cast
// one pixel down and right of the edge (kKey for none).
struct TextStyle {
    int sx = 1;
    int sy = 1;
    int bold = 0;
    Colour top = 0xFFFFFF;
    Colour bottom = 0xFFFFFF;
    Colour edge = kKey;
    Colour shadow = kKey;
};

// Horizontal distance from one character to the next.
int advance(const TextStyle& st);
int textWidth(const std::string& text, const TextStyle& st);
// Paints text with the top-left of its first glyph body at (x, y).
void drawText(Canvas& cv, const std::string& text, int x, int y, const TextStyle& st);
// Paints text centred on the column cx.
void drawTextCentred(Canvas& cv, const std::string& text, int cx, int y, const TextStyle& st);
