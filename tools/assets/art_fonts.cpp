// The two game fonts. Each is one row of cells on magenta, in the order the
// game reads them (draw/glyphs.h): digits 0-9, letters A-Z, then punctuation.
// The game's pen moves 15 pixels per character in the large font and 9 in the
// small one, so each glyph keeps to the left of its cell.

#include "art.h"
#include "draw/glyphs.h"
#include "style.h"

namespace {

Canvas paintFont(int cell, int bodyX, int bodyY, const TextStyle& st) {
    Canvas cv = makeCanvas(kGlyphCount * cell, 32);
    for (int n = 0; n < kGlyphCount; ++n) {
        // Each glyph on its own scratch cell, so nothing spills into the next.
        Canvas glyph = makeCanvas(cell, 32);
        drawText(glyph, std::string(1, kGlyphs[n]), bodyX, bodyY, st);
        blit(cv, glyph, n * cell, 0);
    }
    return cv;
}

}  // namespace

// Body 10 x 21 at (1, 4): edge and shadow end at column 12 and row 26.
Canvas paintLargeFont() {
    return paintFont(25, 1, 4, largeStyle());
}

// Body 6 x 14 at (1, 7): the edge ends at column 7 and row 21, centred on the
// large font's line.
Canvas paintSmallFont() {
    return paintFont(13, 1, 7, smallStyle());
}
