#include "sim/zone.h"

#include <gtest/gtest.h>

namespace {

// The zone map as first drawn up: eighteen tests in zone order, each one that
// holds overriding the ones before it. -1 where none holds (negative x).
int zoneByEighteenTests(int x, int y) {
    int zone = -1;
    if (x >= 0)
        zone = 0;
    if (x > 113)
        zone = 1;
    if (x > 620)
        zone = 2;
    if (x >= 0 && y > 149)
        zone = 3;
    if (x > 113 && y > 149)
        zone = 4;
    if (x > 620 && y > 149)
        zone = 5;
    if (x >= 0 && y > 248)
        zone = 6;
    if (x > 113 && y > 248)
        zone = 7;
    if (x > 620 && y > 248)
        zone = 8;
    if (x >= 0 && y > 277)
        zone = 9;
    if (x > 113 && y > 277)
        zone = 10;
    if (x > 620 && y > 277)
        zone = 11;
    if (x >= 0 && y > 376)
        zone = 12;
    if (x > 113 && y > 376)
        zone = 13;
    if (x > 620 && y > 376)
        zone = 14;
    if (x >= 0 && y > 405)
        zone = 15;
    if (x > 113 && y > 405)
        zone = 16;
    if (x > 620 && y > 405)
        zone = 17;
    return zone;
}

struct Fighters {
    pa playeurS[2]{};

    int zoneAt(int playeur, int x, int y) {
        playeurS[playeur].dir.x = static_cast<std::int16_t>(x);
        playeurS[playeur].dir.y = static_cast<std::int16_t>(y);
        return getZone(playeur, playeurS);
    }
};

struct ZoneCase {
    int x, y, zone;
};

// Each boundary from both sides, the spawn points, the arena corners and the
// positions the arena clamp never lets happen.
constexpr ZoneCase kZoneCases[] = {
    {113, 41, 0},  {114, 41, 1},     {620, 41, 1},  {621, 41, 2},   // columns
    {32, 149, 0},  {32, 150, 3},     {32, 248, 3},  {32, 249, 6},   // rows 0 to 2
    {32, 277, 6},  {32, 278, 9},     {32, 376, 9},  {32, 377, 12},  // rows 2 to 4
    {32, 405, 12}, {32, 406, 15},                                   // rows 4 and 5
    {700, 250, 8}, {400, 406, 16},   {380, 260, 7},                 // other columns
    {0, 0, 0},     {1000, 1000, 17},                                // spawn points
    {32, 41, 0},   {705, 473, 17},                                  // clamp corners
    {200, -5, 1},  {700, -32768, 2}, {-1, 260, 6},  {-32768, -32768, 0}, {32767, 32767, 17},
};

// Each fighter is placed from its own record: the other one stands in a
// zone that differs from the expected one.
TEST(GetZone, PlacesEachBoundaryOnTheRightSide) {
    for (const ZoneCase& c : kZoneCases) {
        for (int playeur = 0; playeur < 2; ++playeur) {
            Fighters f;
            const bool farCorner = c.zone != 17;
            f.zoneAt(1 - playeur, farCorner ? 1000 : 0, farCorner ? 1000 : 0);
            EXPECT_EQ(f.zoneAt(playeur, c.x, c.y), c.zone)
                << "(" << c.x << ", " << c.y << ") as player " << playeur;
        }
    }
}

// Every position with x >= 0 from the spawn point (0, 0) to (1000, 1000),
// which covers the whole clamp range x 32..705, y 41..473, and negative y.
TEST(GetZone, AgreesWithTheEighteenTestsWhereverXIsNotNegative) {
    Fighters f;
    int disagreements = 0;
    for (int x = 0; x <= 1000; ++x) {
        for (int y = -64; y <= 1000; ++y) {
            const int want = zoneByEighteenTests(x, y);
            const int got = f.zoneAt(0, x, y);
            if (got != want && ++disagreements <= 5) {
                ADD_FAILURE() << "(" << x << ", " << y << "): " << got << ", eighteen tests "
                              << want;
            }
        }
    }
    EXPECT_EQ(disagreements, 0);
}

}  // namespace
