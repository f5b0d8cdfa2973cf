// Where the picture goes on a fullscreen desktop, how it is scaled there and
// how the pointer maps back onto it.

#include "platform/display.h"

#include <gtest/gtest.h>

#include "support.h"

namespace {

struct PlacementCase {
    int screenW, screenH;
    Placement expected;
};

class PlacePicture : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacePicture, LargestWholeScaleCentred) {
    const PlacementCase& c = GetParam();
    const Placement p = placePicture(c.screenW, c.screenH);
    EXPECT_EQ(p.scale, c.expected.scale);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, PlacePicture,
    ::testing::Values(PlacementCase{800, 600, {1, 0, 0}},        // the window itself
                      PlacementCase{1024, 768, {1, 112, 84}},    // too small to double
                      PlacementCase{1920, 1080, {1, 560, 240}},  // 1080 rows < 2 x 600
                      PlacementCase{1920, 1200, {2, 160, 0}},    // exactly twice as high
                      PlacementCase{1920, 1280, {2, 160, 40}},
                      PlacementCase{2560, 1440, {2, 480, 120}},
                      PlacementCase{3840, 2160, {3, 720, 180}},  // width would allow 4
                      PlacementCase{1601, 1201, {2, 0, 0}}));    // odd leftovers round down

TEST(ScalePicture, EveryPixelBecomesABlockAndTheBorderIsLeftAlone) {
    ensureSdl();
    SurfaceGuard picture(makeSurface(kPictureW, kPictureH, 0, 0, 255));
    paint(picture, 0, 0, 1, 1, 255, 0, 0);        // top-left corner
    paint(picture, 799, 599, 1, 1, 0, 255, 0);    // bottom-right corner
    paint(picture, 400, 300, 1, 1, 255, 255, 0);  // one pixel in the middle
    SurfaceGuard screen(makeSurface(1920, 1280, 8, 8, 8));
    const Placement p{2, 160, 40};
    scalePicture(picture, screen, p);

    const Rgb red{248, 0, 0}, green{0, 252, 0}, yellow{248, 252, 0}, blue{0, 0, 248};
    const Rgb border{8, 8, 8};
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            EXPECT_EQ(pixelAt(screen, 160 + dx, 40 + dy), red);
            EXPECT_EQ(pixelAt(screen, 160 + 1598 + dx, 40 + 1198 + dy), green);
            EXPECT_EQ(pixelAt(screen, 160 + 800 + dx, 40 + 600 + dy), yellow);
        }
    }
    EXPECT_EQ(pixelAt(screen, 162, 40), blue);  // the next picture pixel
    EXPECT_EQ(pixelAt(screen, 160 + 802, 640), blue);
    EXPECT_EQ(pixelAt(screen, 159, 40), border);     // left of the picture
    EXPECT_EQ(pixelAt(screen, 160, 39), border);     // above it
    EXPECT_EQ(pixelAt(screen, 1760, 1239), border);  // right of it
    EXPECT_EQ(pixelAt(screen, 1759, 1240), border);  // below it
}

TEST(ScalePicture, AtScaleOneItIsACopyAtTheOffset) {
    ensureSdl();
    SurfaceGuard picture(makeSurface(kPictureW, kPictureH, 0, 0, 255));
    paint(picture, 10, 20, 1, 1, 255, 0, 0);
    SurfaceGuard screen(makeSurface(1024, 768, 8, 8, 8));
    scalePicture(picture, screen, Placement{1, 112, 84});
    EXPECT_EQ(pixelAt(screen, 122, 104), (Rgb{248, 0, 0}));
    EXPECT_EQ(pixelAt(screen, 123, 104), (Rgb{0, 0, 248}));
    EXPECT_EQ(pixelAt(screen, 111, 84), (Rgb{8, 8, 8}));
    EXPECT_EQ(pixelAt(screen, 912, 683), (Rgb{8, 8, 8}));
    EXPECT_EQ(pixelAt(screen, 911, 683), (Rgb{0, 0, 248}));
}

struct PointerCase {
    int screenX, screenY;
    int pictureX, pictureY;
};

class ScreenToPicture : public ::testing::TestWithParam<PointerCase> {};

TEST_P(ScreenToPicture, ScaledAndCentred) {
    const PointerCase& c = GetParam();
    int x = c.screenX;
    int y = c.screenY;
    screenToPicture(Placement{2, 160, 40}, &x, &y);
    EXPECT_EQ(x, c.pictureX);
    EXPECT_EQ(y, c.pictureY);
}

INSTANTIATE_TEST_SUITE_P(
    Doubled, ScreenToPicture,
    ::testing::Values(PointerCase{160, 40, 0, 0}, PointerCase{161, 41, 0, 0},
                      PointerCase{162, 42, 1, 1},
                      PointerCase{159, 39, -1, -1},  // the border reads as outside
                      PointerCase{0, 0, -80, -20}, PointerCase{1759, 1239, 799, 599},
                      PointerCase{1760, 1240, 800, 600},
                      PointerCase{972, 490, 406, 225}));  // over the first menu button

TEST(ScreenToPicture, IsTheIdentityInAWindow) {
    int x = 406;
    int y = 225;
    screenToPicture(Placement{1, 0, 0}, &x, &y);
    EXPECT_EQ(x, 406);
    EXPECT_EQ(y, 225);
}

}  // namespace
