/*
 * Draws the match HUD through drawhud() and checks the result by its pixels. The fixture resets
 * both fighters before each test, a test changes the values it cares about, and draw() renders
 * them onto the fixture's screen. Single probes at the corners pin where panels, bars and digits
 * lie, while countColour() over the whole screen proves that no bar pixel lies elsewhere. This
 * works because each block of the fake sheet has its own flat colour.
 */
#include "draw/hud.h"

#include "draw/text.h"
#include "interlude_support.h"

namespace {

// The sheet colours from hudColour() all have blue 64, so no panel or badge pixel can be counted
// as part of a red or yellow bar.
constexpr Rgb kRed{248, 0, 0};
constexpr Rgb kYellow{248, 252, 0};
constexpr Rgb kBlack{0, 0, 0};

// Both fighters as a match starts them: 80 health, no energy, no points, 0:00.
class Hud : public ::testing::Test {
   protected:
    void SetUp() override {
        ensureSdl();
        for (pa& p : playeur) {
            p = pa{};
            p.pv = 80;
        }
    }
    void draw() { drawhud(playeur, font, hud, screen, timeS); }
    // Counts over the full 800 pixel width; both y0 and y1 are included.
    int countColour(Rgb colour, int y0, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = 0; x < 800; ++x) {
                n += pixelAt(screen, x, y) == colour ? 1 : 0;
            }
        }
        return n;
    }

    SurfaceGuard screen{makeScreen()};
    SurfaceGuard hud{makeHudSheet()};
    SurfaceGuard font{makeFontSheet(kLargeCell)};
    pa playeur[2];
    int timeS[2] = {0, 0};
};

TEST_F(Hud, StartOfMatch) {
    draw();
    // Badges beside their panels; player 0's panel covers its badge's first column.
    EXPECT_EQ(pixelAt(screen, 131, 4), hudColour(kPanel0));
    EXPECT_EQ(pixelAt(screen, 132, 4), hudColour(kBadge0));
    // Far corner of the badge: its cell is 64 x 64 from (131, 4), so it ends at 131 + 63 = 194 and
    // 4 + 63 = 67. Panels are 128 wide.
    EXPECT_EQ(pixelAt(screen, 194, 67), hudColour(kBadge0));
    EXPECT_EQ(pixelAt(screen, 605, 4), hudColour(kBadge1));
    EXPECT_EQ(pixelAt(screen, 668, 67), hudColour(kBadge1));
    EXPECT_EQ(pixelAt(screen, 669, 4), hudColour(kPanel1));
    EXPECT_EQ(pixelAt(screen, 796, 67), hudColour(kPanel1));
    EXPECT_EQ(pixelAt(screen, 4, 4), hudColour(kPanel0));

    expectText(screen, "0", 21, 12, kLargeCell, kBlack);
    expectText(screen, "0", 740, 12, kLargeCell, kBlack);
    expectText(screen, "0", 358, 12, kLargeCell, kBlack);
    expectText(screen, "m", 385, 12, kLargeCell, kBlack);
    expectText(screen, "0", 412, 12, kLargeCell, kBlack);
    expectText(screen, "s", 440, 12, kLargeCell, kBlack);

    // Two 80 x 8 red bars and no yellow at all.
    EXPECT_EQ(pixelAt(screen, 28, 44), kRed);
    // Opposite corner of the bar from (28, 44): 28 + 80 - 1 = 107 and 44 + 8 - 1 = 51.
    EXPECT_EQ(pixelAt(screen, 107, 51), kRed);
    EXPECT_EQ(pixelAt(screen, 693, 44), kRed);
    EXPECT_EQ(pixelAt(screen, 772, 51), kRed);
    EXPECT_EQ(countColour(kRed, 0, 599), 2 * 80 * 8);
    EXPECT_EQ(countColour(kYellow, 0, 599), 0);
}

TEST_F(Hud, BarsAreAsWideAsTheirValues) {
    playeur[0].vig = 40;
    playeur[1].pv = 100;
    playeur[1].vig = 40;
    draw();
    // Player 0's bars start apart but end together at x 107.
    EXPECT_EQ(pixelAt(screen, 107, 44), kRed);
    EXPECT_EQ(pixelAt(screen, 108, 44), hudColour(kPanel0));
    EXPECT_EQ(pixelAt(screen, 67, 20), hudColour(kPanel0));
    // 40 energy fills x 68 to 107 in rows 20 to 27; the probes just outside must still show the
    // panel.
    EXPECT_EQ(pixelAt(screen, 68, 20), kYellow);
    EXPECT_EQ(pixelAt(screen, 107, 27), kYellow);
    EXPECT_EQ(pixelAt(screen, 108, 20), hudColour(kPanel0));
    EXPECT_EQ(pixelAt(screen, 68, 28), hudColour(kPanel0));
    // Player 1's bars share their start; 100 health reaches x 792.
    EXPECT_EQ(pixelAt(screen, 692, 44), hudColour(kPanel1));
    EXPECT_EQ(pixelAt(screen, 792, 51), kRed);
    EXPECT_EQ(pixelAt(screen, 793, 44), hudColour(kPanel1));
    EXPECT_EQ(pixelAt(screen, 693, 20), kYellow);
    EXPECT_EQ(pixelAt(screen, 732, 27), kYellow);
    EXPECT_EQ(pixelAt(screen, 733, 20), hudColour(kPanel1));
    // Player 0 keeps the 80 health from SetUp().
    EXPECT_EQ(countColour(kRed, 0, 599), (80 + 100) * 8);
    EXPECT_EQ(countColour(kYellow, 0, 599), 2 * 40 * 8);
}

// A fighter struck below zero keeps that health until its next update.
TEST_F(Hud, HealthOfZeroOrLessDrawsNoBar) {
    for (const int pv : {0, -5, -300}) {
        SCOPED_TRACE(pv);
        // The rounds share one screen, so it is blacked out first; otherwise pixels of an earlier
        // round could be mistaken for this one's.
        paint(screen, 0, 0, 800, 600, 0, 0, 0);
        playeur[0].pv = pv;
        playeur[1].pv = pv;
        draw();
        EXPECT_EQ(pixelAt(screen, 28, 44), hudColour(kPanel0));
        EXPECT_EQ(pixelAt(screen, 693, 44), hudColour(kPanel1));
        EXPECT_EQ(countColour(kRed, 0, 599), 0);
    }
}

TEST_F(Hud, NumbersGrowToTheRight) {
    playeur[0].score = 345;
    playeur[1].score = 12;
    // Seconds come first in timeS and minutes second, the reverse of their order on screen: this
    // is 4 m 59 s.
    timeS[0] = 59;
    timeS[1] = 4;
    draw();
    expectText(screen, "345", 21, 12, kLargeCell, kBlack);
    expectText(screen, "12", 740, 12, kLargeCell, kBlack);  // second cell at x 755
    expectText(screen, "4", 358, 12, kLargeCell, kBlack);
    expectText(screen, "59", 412, 12, kLargeCell, kBlack);  // 9 at 427, under the s cell
    expectText(screen, "s", 440, 12, kLargeCell, kBlack);
}

}  // namespace
