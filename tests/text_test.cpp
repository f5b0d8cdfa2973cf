#include "draw/text.h"

#include <cctype>
#include <string>

#include "support.h"

namespace {

struct TextCase {
    const char* text;
    int espace;
    // Expected glyph index at each pen position (-1: nothing drawn there).
    std::vector<int> cells;
};

// How a case shows in test listings.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" at cell width " << c.espace;
}

class DrawText : public ::testing::TestWithParam<TextCase> {};

// Each drawn glyph leaves its 4 x 4 colour block at the pen position; a pen
// position with no glyph stays black.
TEST_P(DrawText, PutsEachCellAtItsPenPosition) {
    ensureSdl();
    const TextCase& c = GetParam();
    SurfaceGuard font(makeFontSheet(c.espace));
    SurfaceGuard screen(makeScreen());
    drawTXT(c.text, 100, 50, font, screen, c.espace);
    const int advance = c.espace <= 20 ? c.espace - 4 : c.espace - 10;
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
        const int x = 100 + static_cast<int>(i) * advance;
        const Rgb want = c.cells[i] >= 0 ? glyphColour(c.cells[i]) : Rgb{0, 0, 0};
        EXPECT_EQ(pixelAt(screen, x, 50), want) << "character " << i << " of '" << c.text << "'";
        EXPECT_EQ(pixelAt(screen, x, 49), (Rgb{0, 0, 0}));  // the pen's y never moves
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothFonts, DrawText,
    ::testing::Values(
        TextCase{"10", kLargeCell, {1, 0}},  // 0 lands at x + 15
        TextCase{"10", kSmallCell, {1, 0}},  // 0 lands at x + 9
        TextCase{"Pause", kLargeCell, {25, 10, 30, 28, 14}},
        TextCase{"PAUSE", kLargeCell, {25, 10, 30, 28, 14}},
        // A space only advances, and so do bytes above 127 and the punctuation
        // the sheets leave out.
        TextCase{"a z", kSmallCell, {10, -1, 35}}, TextCase{"x\xe9y", kSmallCell, {33, -1, 34}},
        TextCase{"a?b%c!", kSmallCell, {10, -1, 11, -1, 12, -1}},
        // The page's address with a room's code.
        TextCase{"p:/#", kSmallCell, {25, 37, 44, 45}},
        TextCase{"m  ", kLargeCell, {22, -1, -1}},  // trailing padding
        // Addresses and the messages around them: . : - ' , ( ) and the
        // entry's cursor _ have cells after the letters, in both fonts.
        TextCase{"10.0.0.2:30001", kSmallCell, {1, 0, 36, 0, 36, 0, 36, 2, 37, 3, 0, 0, 0, 1}},
        TextCase{"salle-b_", kLargeCell, {28, 10, 21, 21, 14, 38, 11, 43}},
        TextCase{"l'hote, (x)", kSmallCell, {21, 39, 17, 24, 29, 14, 40, -1, 41, 33, 42}},
        TextCase{".9Z", kLargeCell, {36, 9, 35}}),  // even before any letter
    // Test names from the case: its letters and digits and its font.
    [](const ::testing::TestParamInfo<TextCase>& param) {
        std::string name = std::to_string(param.index) + "_";
        for (const char* p = param.param.text; *p != '\0'; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name + (param.param.espace == kLargeCell ? "_large" : "_small");
    });

TEST(DrawText, EmptyTextDrawsNothing) {
    ensureSdl();
    SurfaceGuard font(makeFontSheet(kLargeCell));
    SurfaceGuard screen(makeScreen());
    drawTXT("", 100, 50, font, screen, kLargeCell);
    for (int x = 90; x < 140; ++x) {
        EXPECT_EQ(pixelAt(screen, x, 50), (Rgb{0, 0, 0}));
    }
}

TEST(DrawText, PenAdvanceSwitchesAtCellWidthTwenty) {
    ensureSdl();
    for (const auto& [espace, advance] : {std::pair{20, 16}, std::pair{21, 11}}) {
        SurfaceGuard font(makeFontSheet(espace));
        SurfaceGuard screen(makeScreen());
        drawTXT("11", 0, 0, font, screen, espace);
        EXPECT_EQ(pixelAt(screen, advance, 0), glyphColour(1)) << "espace " << espace;
        EXPECT_EQ(pixelAt(screen, advance - 1, 0), (Rgb{0, 0, 0})) << "espace " << espace;
    }
}

// The colour key keeps an earlier glyph visible under the overlap of the next cell.
TEST(DrawText, OverlappingCellsKeepEarlierGlyph) {
    ensureSdl();
    SurfaceGuard font(makeFontSheet(kLargeCell));
    SurfaceGuard screen(makeScreen());
    drawTXT("12", 0, 0, font, screen, kLargeCell);
    EXPECT_EQ(pixelAt(screen, 0, 0), glyphColour(1));
    EXPECT_EQ(pixelAt(screen, 15, 0), glyphColour(2));
}

}  // namespace
