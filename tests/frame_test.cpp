#include "draw/frame.h"

#include <cstring>

#include "draw/text.h"
#include "interlude_support.h"
#include "match_support.h"
#include "sim/attack.h"
#include "sim/update.h"

namespace {

constexpr Rgb kFond{0, 64, 0};
constexpr Rgb kObjet{120, 120, 120};
constexpr Rgb kItem{248, 252, 0};
constexpr Rgb kPlayer0{200, 0, 0};
constexpr Rgb kPlayer1{0, 0, 200};

// A frame drawn the way a tick draws it, from one-colour sheets.
class Frame : public ::testing::Test {
   protected:
    void SetUp() override {
        ensureSdl();
        paint(playeur, 320, 0, 320, 512, 0, 0, 200);
        SDL_SetColorKey(typo, 0, 0);  // the match keys it itself
    }
    // The item pass and the depth order of a tick, then its frame.
    void drawTick(ma* m) {
        itemPass(m);
        depthSort(m);
        drawMatch(m, &sheets);
    }
    bool keyed(SDL_Surface* s) const { return (s->flags & SDL_SRCCOLORKEY) != 0; }

    SurfaceGuard screen{makeScreen()};
    SurfaceGuard fond{makeSurface(800, 600, 0, 64, 0)};
    SurfaceGuard playeur{makeSurface(640, 512, 200, 0, 0)};
    SurfaceGuard item{makeSurface(384, 64, 248, 252, 0)};
    SurfaceGuard objet{makeSurface(320, 128, 120, 120, 120)};
    SurfaceGuard hud{makeHudSheet()};
    SurfaceGuard typo{makeFontSheet(kLargeCell)};
    MatchSheets sheets{screen, playeur, item, fond, objet, hud, typo};
};

TEST_F(Frame, TheFighterLowerOnTheScreenStandsInFront) {
    struct Case {
        int y0, y1;
        int back, front;
    };
    const Case cases[] = {
        {200, 300, 0, 1}, {300, 200, 1, 0}, {250, 250, 0, 1},  // a tie keeps player 1 in front
    };
    for (const Case& c : cases) {
        ma m = arenaWith(300, c.y0, 330, c.y1);
        drawTick(&m);
        EXPECT_EQ(m.ordrD[0], c.back) << c.y0 << "/" << c.y1;
        EXPECT_EQ(m.ordrD[1], c.front) << c.y0 << "/" << c.y1;
        const Rgb front = c.front == 0 ? kPlayer0 : kPlayer1;
        EXPECT_EQ(pixelAt(screen, 340, 310), front) << c.y0 << "/" << c.y1;
    }
}

TEST_F(Frame, LayersFromTheArenaUpToTheFighters) {
    ma m = arenaWith(400, 300, 600, 300);
    putObstacle(&m, 100, 200);
    putObstacle(&m, 200, 200);
    m.itemS[0] = it{{200, 200, 0, 0}, {128, 0, 64, 64}, 2, 0, -1};  // token on an obstacle
    putObstacle(&m, 430, 380);                                      // under player 0
    drawTick(&m);
    EXPECT_EQ(pixelAt(screen, 10, 590), kFond);
    EXPECT_EQ(pixelAt(screen, 130, 230), kObjet);
    EXPECT_EQ(pixelAt(screen, 230, 230), kItem);
    EXPECT_EQ(pixelAt(screen, 440, 400), kPlayer0);
}

TEST_F(Frame, EachFrameKeysTheSheetsDrawnWithTransparency) {
    ma m = arenaWith(400, 300, 600, 300);
    drawTick(&m);
    EXPECT_TRUE(keyed(item));
    EXPECT_TRUE(keyed(playeur));
    EXPECT_TRUE(keyed(typo));
    EXPECT_TRUE(keyed(hud));
    EXPECT_FALSE(keyed(objet));
    EXPECT_FALSE(keyed(fond));
}

TEST_F(Frame, ShowsTheItemsAsTheItemPassLeftThem) {
    // Player 1 holds the token and dies in this tick's player pass, which hands
    // the token to player 0; player 0 throws right in the same pass. The frame
    // still shows the token on player 1's side and no projectile; the next one
    // shows both changes.
    ma m = arenaWith(300, 250, 600, 450);
    m.itemS[0] = it{{519, 20, 0, 0}, {128, 0, 64, 64}, 2, 0, -1};
    m.playeurS[1].bonus = 1;
    m.playeurS[1].pv = 0;
    m.playeurS[0].vig = 40;
    m.playeurS[0].sour.y = 256;
    hold(&m, 0, kButtonThrow);
    matchUpdate(&m);
    drawFrame(&m, &sheets);
    EXPECT_EQ(m.itemS[0].dir.x, 216);  // the rules have moved it already
    EXPECT_EQ(pixelAt(screen, 540, 60), kItem);
    EXPECT_EQ(pixelAt(screen, 240, 60), kFond);
    EXPECT_EQ(pixelAt(screen, 368, 290), kFond);

    hold(&m, 0, kButtonThrow, false);
    matchUpdate(&m);
    drawFrame(&m, &sheets);
    EXPECT_EQ(pixelAt(screen, 540, 60), kFond);
    EXPECT_EQ(pixelAt(screen, 240, 60), kItem);
    EXPECT_EQ(pixelAt(screen, 368, 290), kItem);  // 8 pixels on, right of the thrower
}

TEST_F(Frame, DrawingChangesNothingInTheMatch) {
    ma m = arenaWith(300, 300, 330, 200);
    putObstacle(&m, 100, 200);
    m.itemS[0] = it{{200, 200, 0, 0}, {128, 0, 64, 64}, 2, 0, -1};
    m.itemS[1] = it{{500, 300, 0, 0}, {64, 0, 64, 64}, 1, 0, 0};
    matchUpdate(&m);
    ma before;
    std::memcpy(&before, &m, sizeof m);
    drawFrame(&m, &sheets);
    EXPECT_EQ(std::memcmp(&before, &m, sizeof m), 0);
}

}  // namespace
