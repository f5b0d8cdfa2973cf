/*
 * Checks one tick of the fighters' simulation: walking, facing, animation, obstacles, arena
 * limits, death and energy. Most tests place both fighters with arenaWith, press buttons with
 * hold, and then advance a single fighter with updatePlayer or both with playerPass. Buttons stay
 * held until released, so a test that changes direction must let go of the old button first. The
 * expected positions are those of the drawn cell, while collisions use a smaller footprint in its
 * lower part.
 */
#include "sim/player.h"

#include "match_support.h"
#include "support.h"

namespace {

TEST(Player, FirstTickPutsBothFightersInTheirCornersStanding) {
    ma m;
    initMatch(&m, 2);
    playerPass(&m);
    const pa& p0 = m.playeurS[0];
    const pa& p1 = m.playeurS[1];
    EXPECT_EQ(p0.dir.x, 32);
    EXPECT_EQ(p0.dir.y, 41);
    EXPECT_EQ(p1.dir.x, 705);
    EXPECT_EQ(p1.dir.y, 473);
    EXPECT_EQ(p0.sour.y, 0);  // facing down
    EXPECT_EQ(p1.sour.y, 0);
    EXPECT_EQ(p0.sour.x, 64);        // standing frame of player 0's block
    EXPECT_EQ(p1.sour.x, 320 + 64);  // and of player 1's
    EXPECT_EQ(p0.vig, 1);
}

TEST(Player, WalkingMovesFourPixelsAndFacesTheHorizontalWay) {
    struct Case {
        const char* what;
        std::initializer_list<Button> held;
        int dx, dy, facing;
    };
    // The step is counted from (300, 250), and facing is the row in sour.y: 0 down, 128 left, 256
    // right, 384 up. A diagonal moves 4 pixels on both axes but shows the horizontal row. With
    // opposite buttons held, one wins outright; they do not cancel out.
    const Case cases[] = {
        {"left", {kButtonLeft}, -4, 0, 128},
        {"right", {kButtonRight}, 4, 0, 256},
        {"up", {kButtonUp}, 0, -4, 384},
        {"down", {kButtonDown}, 0, 4, 0},
        {"up and left", {kButtonUp, kButtonLeft}, -4, -4, 128},
        {"down and right", {kButtonDown, kButtonRight}, 4, 4, 256},
        {"left and right: left wins", {kButtonLeft, kButtonRight}, -4, 0, 128},
        {"up and down: down wins", {kButtonUp, kButtonDown}, 0, 4, 0},
    };
    for (const Case& c : cases) {
        for (int i : {0, 1}) {
            // Both fighters start on the same spot, so this also shows that they do not block each
            // other. A new match for each player keeps held buttons from carrying over.
            ma m = arenaWith(300, 250, 300, 250);
            for (Button k : c.held) {
                hold(&m, i, k);
            }
            updatePlayer(&m, i);
            EXPECT_EQ(m.playeurS[i].dir.x, 300 + c.dx) << c.what << ", player " << i;
            EXPECT_EQ(m.playeurS[i].dir.y, 250 + c.dy) << c.what << ", player " << i;
            EXPECT_EQ(m.playeurS[i].sour.y, c.facing) << c.what << ", player " << i;
        }
    }
}

TEST(Player, OnlyItsOwnControlSetMovesAFighter) {
    ma m = arenaWith(300, 250, 500, 250);
    hold(&m, 1, kButtonLeft);  // keyboard: player 1 only
    playerPass(&m);
    EXPECT_EQ(m.playeurS[0].dir.x, 300);
    EXPECT_EQ(m.playeurS[1].dir.x, 496);
}

TEST(Player, WalkCycleAdvancesOnFirstTickThenEveryTenth) {
    ma m = arenaWith(100, 250, 600, 250);
    hold(&m, 0, kButtonRight);
    // One slot more than the ticks, so that frames[t] is tick t; slot 0 stays unused.
    int frames[31];
    for (int t = 1; t <= 30; ++t) {
        updatePlayer(&m, 0);
        frames[t] = m.playeurS[0].posSrc;
    }
    EXPECT_EQ(frames[1], 1);  // from the starting frame 0
    EXPECT_EQ(frames[9], 1);
    EXPECT_EQ(frames[10], 2);
    EXPECT_EQ(frames[20], 3);
    // The cycle has four frames, 0 to 3, and wraps here. Frames are 64 pixels wide, so frame 0
    // puts sour.x at 0 and the standing frame 1 puts it at 64.
    EXPECT_EQ(frames[30], 0);
    EXPECT_EQ(m.playeurS[0].sour.x, 0);
    hold(&m, 0, kButtonRight, false);
    updatePlayer(&m, 0);
    EXPECT_EQ(m.playeurS[0].posSrc, 1);  // standing again at once
    EXPECT_EQ(m.playeurS[0].posMov, 0);
}

TEST(Player, ObstaclesBlockTheStepButNotTheTurn) {
    // Obstacle right of the fighter: footprint right edge 360+60 = 420 meets it at 420.
    ma m = arenaWith(360, 250, 600, 450);
    // The footprint is 364..420 across, so a step right would bring its edge to 424, 4 pixels into
    // the obstacle, and its 314..346 lies within the obstacle's 300..364 in height.
    putObstacle(&m, 420, 300);  // footprint spans y 314..346
    hold(&m, 0, kButtonRight);
    updatePlayer(&m, 0);
    EXPECT_EQ(m.playeurS[0].dir.x, 360);
    EXPECT_EQ(m.playeurS[0].sour.y, 256);
    EXPECT_EQ(m.testcol[3], 1);
    EXPECT_EQ(m.testcol[2], 0);
    // Walking away is free.
    hold(&m, 0, kButtonRight, false);
    hold(&m, 0, kButtonLeft);
    updatePlayer(&m, 0);
    EXPECT_EQ(m.playeurS[0].dir.x, 356);
}

TEST(Player, DiagonalStepIntoACornerTestsEachAxisAlone) {
    // Footprint from (x+4, y+64) to (x+60, y+96); obstacle box (300..364, 300..364).
    ma m = arenaWith(238, 204, 600, 450);  // footprint (242..298, 268..300)
    // Right alone gives 246..302 across, but the bottom at 300 only touches the obstacle's top.
    // Down alone gives a bottom of 304, but the right edge at 298 stops short of 300. Neither step
    // collides by itself, though together they do.
    putObstacle(&m, 300, 300);
    hold(&m, 0, kButtonDown);
    hold(&m, 0, kButtonRight);
    updatePlayer(&m, 0);  // each axis alone is free, so both steps are taken
    EXPECT_EQ(m.playeurS[0].dir.x, 242);
    EXPECT_EQ(m.playeurS[0].dir.y, 208);  // footprint now (246..302, 272..304): inside by 2 and 4
    updatePlayer(&m, 0);                  // further in is blocked on both axes
    EXPECT_EQ(m.playeurS[0].dir.x, 242);
    EXPECT_EQ(m.playeurS[0].dir.y, 208);
    hold(&m, 0, kButtonDown, false);
    hold(&m, 0, kButtonRight, false);
    hold(&m, 0, kButtonUp);
    hold(&m, 0, kButtonLeft);
    // A fighter already overlapping an obstacle must be able to back out, or the corner step above
    // would trap it for good.
    updatePlayer(&m, 0);  // the way out is free
    EXPECT_EQ(m.playeurS[0].dir.x, 238);
    EXPECT_EQ(m.playeurS[0].dir.y, 204);
}

TEST(Player, ArenaClampKeepsTheCellInside) {
    struct Case {
        int x, y, wantX, wantY;
    };
    // No button is held, so the clamp must apply even to a fighter standing still. x is kept in
    // 32..705 and y in 41..473, the limits included, and each axis separately: (-50, 300) changes
    // only x. The extremes are also the two starting corners.
    const Case cases[] = {
        {0, 0, 32, 41},       {1000, 1000, 705, 473}, {31, 40, 32, 41},    {32, 41, 32, 41},
        {705, 473, 705, 473}, {706, 474, 705, 473},   {-50, 300, 32, 300},
    };
    for (const Case& c : cases) {
        ma m = arenaWith(c.x, c.y, 400, 300);
        updatePlayer(&m, 0);
        EXPECT_EQ(m.playeurS[0].dir.x, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(m.playeurS[0].dir.y, c.wantY) << c.x << "," << c.y;
    }
}

TEST(Player, DeathRespawnsAtTheCornerAndCostsTenPoints) {
    struct Case {
        int pv, score, wantScore;
        bool dies;
    };
    // A fighter dies at pv 0 or less and also above 100, while 1 and 100 both live. The ten points
    // stop at zero: 15 becomes 5, but 5 becomes 0. A new life starts with pv 80.
    const Case cases[] = {
        {0, 15, 5, true},   {-10, 5, 0, true},    {101, 10, 0, true},
        {1, 15, 15, false}, {100, 15, 15, false},
    };
    for (const Case& c : cases) {
        ma m = arenaWith(400, 300, 200, 300);
        m.playeurS[0].pv = c.pv;
        m.playeurS[0].score = c.score;
        updatePlayer(&m, 0);
        const pa& p = m.playeurS[0];
        EXPECT_EQ(p.score, c.wantScore) << "pv " << c.pv;
        EXPECT_EQ(p.pv, c.dies ? 80 : c.pv) << "pv " << c.pv;
        EXPECT_EQ(p.dir.x, c.dies ? 32 : 400) << "pv " << c.pv;
        EXPECT_EQ(p.dir.y, c.dies ? 41 : 300) << "pv " << c.pv;
    }
}

TEST(Player, DeathPassesTheTokenOn) {
    for (int i : {0, 1}) {
        ma m = arenaWith(400, 300, 200, 300);
        const int other = 1 - i;
        m.itemS[0].type = 2;
        // The token starts at the holder's display place and must end at the other fighter's, with
        // y unchanged. The dying holder goes from 30 to 20 points and the new holder from 7 to 17.
        m.itemS[0].dir = Box{static_cast<std::int16_t>(kTokenShownX[i]), 20, 0, 0};
        m.playeurS[i].bonus = 1;
        m.playeurS[i].pv = -5;
        m.playeurS[i].score = 30;
        m.playeurS[other].score = 7;
        updatePlayer(&m, i);
        EXPECT_EQ(m.playeurS[i].bonus, 0);
        EXPECT_EQ(m.playeurS[i].score, 20);
        EXPECT_EQ(m.playeurS[other].bonus, 1);
        EXPECT_EQ(m.playeurS[other].score, 17);
        EXPECT_EQ(m.itemS[0].dir.x, i == 0 ? 519 : 216);
        EXPECT_EQ(m.itemS[0].dir.y, 20);
    }
}

TEST(Player, DeathWithATokenNoSlotHoldsStillPassesTheBonus) {
    ma m = arenaWith(400, 300, 200, 300);  // no token item on this level
    m.playeurS[0].bonus = 1;
    m.playeurS[0].pv = 0;
    updatePlayer(&m, 0);
    EXPECT_EQ(m.playeurS[1].bonus, 1);
    // Passing the bonus must neither depend on finding a token item nor write one into an empty
    // slot.
    for (const it& slot : m.itemS) {
        EXPECT_EQ(slot.type, -1);
    }
}

TEST(Player, EnergyClimbsToFortyButTheTokenHolderStopsAtThirtyNine) {
    ma m = arenaWith(400, 300, 200, 300);
    m.playeurS[1].bonus = 1;
    // Sixty ticks are more than the climb needs, so the values read below are the ceilings.
    for (int t = 0; t < 60; ++t) {
        playerPass(&m);
    }
    EXPECT_EQ(m.playeurS[0].vig, 40);
    EXPECT_EQ(m.playeurS[1].vig, 39);
}

}  // namespace
