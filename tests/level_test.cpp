/*
 * Feeds level files to readArena() and buildMatch() and checks the obstacles and token they place.
 * A record is five characters, a two-digit type, a space and a two-digit cell, and records follow
 * each other without a separator. Type 99 marks the token; the other types used here are
 * obstacles. The arena grid has 11 columns of 64 pixels starting at (48, 120).
 */
#include <string>

#include "questions/match_files.h"
#include "support.h"

namespace {

// Goes through a real temporary file, so reading and building are tested together.
ma loadLevel(const std::string& bytes) {
    MatchSetup setup = emptySetup(2, 1, 0);
    readArena(&setup, writeTempFile("level", bytes.data(), bytes.size()));
    ma m;
    buildMatch(setup, &m);
    return m;
}

struct Placed {
    int x, y, sx, sy, type;
};

Placed placedObstacle(const ma& m, int k) {
    const ob& o = m.objetS[k];
    return Placed{o.dir.x, o.dir.y, o.sour.x, o.sour.y, o.type};
}

TEST(Level, PlacesObstaclesOnTheGridWithTheirSheetCells) {
    // Splits into "00 00", "07 10", "03 11" and "12 76". Cell 76 is row 6, column 10: x 48 + 640 =
    // 688, y 120 + 384 = 504. The sheet has 5 types to a row, so type 12 is column 2 of row 2.
    const ma m = loadLevel("00 0007 1003 1112 76");
    // Stops the test on a wrong count, as the loop below reads four obstacles.
    ASSERT_EQ(m.objNbr, 4);
    const Placed want[] = {
        {48, 120, 0, 0, 0},      // cell 0, type 0
        {688, 120, 128, 64, 7},  // cell 10, type 7: column 2 of row 1
        {48, 184, 192, 0, 3},    // cell 11 starts the second row
        {688, 504, 128, 128, 12},
    };
    for (int k = 0; k < 4; ++k) {
        const Placed got = placedObstacle(m, k);
        EXPECT_EQ(got.x, want[k].x) << k;
        EXPECT_EQ(got.y, want[k].y) << k;
        EXPECT_EQ(got.sx, want[k].sx) << k;
        EXPECT_EQ(got.sy, want[k].sy) << k;
        EXPECT_EQ(got.type, want[k].type) << k;
        EXPECT_EQ(m.objetS[k].sour.w, 64);
        EXPECT_EQ(m.objetS[k].sour.h, 64);
    }
    EXPECT_EQ(m.itemS[0].type, -1);  // no token record, slot 0 stays free
}

TEST(Level, TokenGoesToSlotZeroAndTheLastTokenRecordWins) {
    // Token at cell 5, obstacle of type 1 at cell 20 (column 9 of row 1), then a token at cell 38.
    const ma m = loadLevel("99 0501 2099 38");
    EXPECT_EQ(m.objNbr, 1);  // the token leaves no gap among the obstacles
    EXPECT_EQ(m.objetS[0].dir.x, 48 + 64 * 9);
    const it& token = m.itemS[0];
    EXPECT_EQ(token.type, 2);
    EXPECT_EQ(token.user, -1);
    EXPECT_EQ(token.dir.x, 48 + 64 * 5);  // cell 38: column 5, row 3
    EXPECT_EQ(token.dir.y, 120 + 64 * 3);
    EXPECT_EQ(token.sour.x, 128);
    for (int s = 1; s < kItemMax; ++s) {
        EXPECT_EQ(m.itemS[s].type, -1) << "slot " << s;
    }
}

TEST(Level, OddFilesGiveSensibleArenas) {
    struct Case {
        const char* what;
        std::string bytes;
        int obstacles;
        bool token;
    };
    std::string many;
    for (int k = 0; k < 70; ++k) {
        many += "01 05";
    }
    const Case cases[] = {
        {"empty file", "", 0, false},
        {"trailing line break", "01 05\n", 1, false},
        {"trailing fragment", "01 0502 0", 1, false},
        {"more than 66 obstacles", many, kObjetMax, false},
        {"token among too many obstacles", many + "99 38", kObjetMax, true},
    };
    // Surplus obstacles are dropped, yet reading goes on: the token after 70 obstacle records
    // still counts.
    for (const Case& c : cases) {
        const ma m = loadLevel(c.bytes);
        EXPECT_EQ(m.objNbr, c.obstacles) << c.what;
        EXPECT_EQ(m.itemS[0].type == 2, c.token) << c.what;
    }
}

TEST(Level, MissingFileGivesAnOpenArena) {
    // An empty name and a path that cannot be opened must both leave the setup without obstacles
    // or token.
    for (const char* name : {"", "no/such/level"}) {
        MatchSetup setup = emptySetup(2, 1, 0);
        readArena(&setup, name);
        EXPECT_EQ(setup.obstacleCount, 0) << name;
        EXPECT_FALSE(setup.token) << name;
    }
}

}  // namespace
