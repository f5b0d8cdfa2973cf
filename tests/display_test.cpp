// Where the picture goes on a fullscreen desktop, how it is scaled there and
// how the pointer maps back onto it.

#include "platform/display.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support.h"

// Beside Placement, for the test's messages.
static std::ostream& operator<<(std::ostream& out, const Placement& p) {
    return out << p.w << "x" << p.h << " at " << p.x << "," << p.y;
}

namespace {

struct PlacementCase {
    int screenW, screenH;
    Placement fill;   // the picture as large as fits
    Placement whole;  // by the largest whole factor
};

class PlacePicture : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacePicture, CentredFillingOrByWholeFactors) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(placePicture(c.screenW, c.screenH, true), c.fill);
    EXPECT_EQ(placePicture(c.screenW, c.screenH, false), c.whole);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PlacePicture,
    ::testing::Values(
        PlacementCase{800, 600, {0, 0, 800, 600}, {0, 0, 800, 600}},        // the window itself
        PlacementCase{1600, 1200, {0, 0, 1600, 1200}, {0, 0, 1600, 1200}},  // the double window
        PlacementCase{1024, 768, {0, 0, 1024, 768}, {112, 84, 800, 600}},
        PlacementCase{1920, 1080, {240, 0, 1440, 1080}, {560, 240, 800, 600}},  // 1.8
        PlacementCase{1920, 1200, {160, 0, 1600, 1200}, {160, 0, 1600, 1200}},
        PlacementCase{1920, 1280, {107, 0, 1706, 1280}, {160, 40, 1600, 1200}},   // 2.13
        PlacementCase{2560, 1440, {320, 0, 1920, 1440}, {480, 120, 1600, 1200}},  // 2.4
        PlacementCase{3840, 2160, {480, 0, 2880, 2160}, {720, 180, 2400, 1800}},  // width allows 4
        PlacementCase{1280, 1024, {0, 32, 1280, 960}, {240, 212, 800, 600}},  // the width runs out
        PlacementCase{1601, 1201, {0, 0, 1601, 1200}, {0, 0, 1600, 1200}},  // leftovers round down
        PlacementCase{640, 480, {-80, -60, 800, 600}, {-80, -60, 800, 600}}));  // never smaller

TEST(ScalePicture, EveryPixelBecomesABlockAndTheBorderIsLeftAlone) {
    ensureSdl();
    SurfaceGuard picture(makeSurface(kPictureW, kPictureH, 0, 0, 255));
    paint(picture, 0, 0, 1, 1, 255, 0, 0);        // top-left corner
    paint(picture, 799, 599, 1, 1, 0, 255, 0);    // bottom-right corner
    paint(picture, 400, 300, 1, 1, 255, 255, 0);  // one pixel in the middle
    SurfaceGuard screen(makeSurface(1920, 1280, 8, 8, 8));
    const Placement p{160, 40, 1600, 1200};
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
    scalePicture(picture, screen, Placement{112, 84, 800, 600});
    EXPECT_EQ(pixelAt(screen, 122, 104), (Rgb{248, 0, 0}));
    EXPECT_EQ(pixelAt(screen, 123, 104), (Rgb{0, 0, 248}));
    EXPECT_EQ(pixelAt(screen, 111, 84), (Rgb{8, 8, 8}));
    EXPECT_EQ(pixelAt(screen, 912, 683), (Rgb{8, 8, 8}));
    EXPECT_EQ(pixelAt(screen, 911, 683), (Rgb{0, 0, 248}));
}

Uint16 raw(const SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
}

// Scales a picture whose every pixel holds its column + 1 (or its row + 1)
// onto a screen of 0xFFFF with room around p.
SDL_Surface* scaledIndex(Placement p, bool byRow) {
    SDL_Surface* picture = makeSurface(kPictureW, kPictureH);
    for (int y = 0; y < kPictureH; ++y) {
        for (int x = 0; x < kPictureW; ++x) {
            reinterpret_cast<Uint16*>(static_cast<Uint8*>(picture->pixels) +
                                      y * picture->pitch)[x] =
                static_cast<Uint16>((byRow ? y : x) + 1);
        }
    }
    SDL_Surface* screen = makeSurface(2 * p.x + p.w + 2, 2 * p.y + p.h + 2);
    SDL_FillRect(screen, nullptr, 0xFFFF);
    scalePicture(picture, screen, p);
    SDL_FreeSurface(picture);
    return screen;
}

// At any factor, whole or not: inside p every screen pixel shows the picture
// pixel the pointer maps to there, outside it nothing changes, and each
// picture column (row) gets n or n + 1 screen columns (rows) for a factor
// between n and n + 1, the larger ones spread evenly: the first k columns
// always cover k times the factor, less than one column short.
TEST(ScalePicture, NearestPixelsSpreadEvenlyUnderThePointer) {
    ensureSdl();
    const Placement cases[] = {
        {240, 0, 1440, 1080},    // 1.8: 1920 x 1080 filled
        {320, 0, 1920, 1440},    // 2.4: 2560 x 1440 filled
        {107, 0, 1706, 1280},    // not quite the same factor across and down
        {0, 32, 1280, 960},      // 1.6: 1280 x 1024 filled
        {480, 120, 1600, 1200},  // 2: 2560 x 1440 by whole factors
        {0, 0, 800, 600},        // 1: the window
    };
    for (const Placement& p : cases) {
        SCOPED_TRACE(::testing::Message() << p);
        SurfaceGuard columns(scaledIndex(p, false));
        SurfaceGuard rows(scaledIndex(p, true));
        for (int sy = 0; sy < columns->h; ++sy) {
            for (int sx = 0; sx < columns->w; ++sx) {
                int x = sx;
                int y = sy;
                screenToPicture(p, &x, &y);
                const bool inside = sx >= p.x && sx < p.x + p.w && sy >= p.y && sy < p.y + p.h;
                ASSERT_EQ(inside, x >= 0 && x < kPictureW && y >= 0 && y < kPictureH)
                    << sx << "," << sy;
                ASSERT_EQ(raw(columns, sx, sy), inside ? x + 1 : 0xFFFF) << sx << "," << sy;
                ASSERT_EQ(raw(rows, sx, sy), inside ? y + 1 : 0xFFFF) << sx << "," << sy;
            }
        }
        struct Axis {
            const char* name;
            int pictureSize, scaledSize;
            Uint16 (*at)(const SDL_Surface*, const Placement&, int);
            const SDL_Surface* screen;
        };
        const Axis axes[] = {
            {"across", kPictureW, p.w,
             [](const SDL_Surface* s, const Placement& q, int i) { return raw(s, q.x + i, q.y); },
             columns},
            {"down", kPictureH, p.h,
             [](const SDL_Surface* s, const Placement& q, int i) { return raw(s, q.x, q.y + i); },
             rows},
        };
        for (const Axis& a : axes) {
            const int n = a.scaledSize / a.pictureSize;
            int covered = 0;
            for (int k = 1; k <= a.pictureSize; ++k) {
                int run = 0;
                while (covered + run < a.scaledSize && a.at(a.screen, p, covered + run) == k) {
                    ++run;
                }
                covered += run;
                ASSERT_TRUE(run == n || run == n + 1) << a.name << " " << k << ": " << run;
                ASSERT_GE(covered * a.pictureSize - k * a.scaledSize, 0) << a.name << " " << k;
                ASSERT_LT(covered * a.pictureSize - k * a.scaledSize, a.pictureSize)
                    << a.name << " " << k;
            }
            EXPECT_EQ(covered, a.scaledSize) << a.name;
        }
    }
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
    screenToPicture(Placement{160, 40, 1600, 1200}, &x, &y);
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
    screenToPicture(Placement{0, 0, 800, 600}, &x, &y);
    EXPECT_EQ(x, 406);
    EXPECT_EQ(y, 225);
}

}  // namespace
