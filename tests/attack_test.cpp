/*
 * Checks strikes, throws and item pickup by setting up a two-fighter arena, holding a button and
 * running one step or one whole pass over it. The single-step tests call strikeStep or throwStep
 * once, while the timing tests loop playerPass so that cooldown and energy play out tick by tick.
 * Projectiles and the token are advanced by itemPass, which works on the same item slots a throw
 * fills. Each case builds its own arena, so nothing carries over between them.
 */
#include "sim/attack.h"

#include "match_support.h"
#include "sim/player.h"
#include "support.h"

namespace {

// The limit is strict: 25 energy lands a hit for 10 pv, empties vig and sets tmpA1 to 20. With 24
// the energy stays unspent and no cooldown starts.
TEST(Strike, NeedsMoreThanTwentyFourEnergy) {
    for (const auto& [energy, lands] : {std::pair{25, true}, std::pair{24, false}}) {
        ma m = arenaWith(300, 250, 330, 250);
        m.playeurS[0].vig = energy;
        hold(&m, 0, kButtonStrike);
        strikeStep(&m, 0);
        EXPECT_EQ(m.playeurS[0].posSrc, 4) << energy;  // the pose shows either way
        EXPECT_EQ(m.playeurS[1].pv, lands ? 70 : 80) << energy;
        EXPECT_EQ(m.playeurS[0].vig, lands ? 0 : 24) << energy;
        EXPECT_EQ(m.playeurS[0].tmpA1, lands ? 20 : 0) << energy;
    }
}

TEST(Strike, HitsOnlyOverlappingBoxes) {
    struct Case {
        int x1, y1;
        bool hit;
    };
    // Reach is 64 across and 128 down, and boxes that merely touch do not count. With the striker
    // at x 300, a target at 363 is 63 away and is hit; at 364 the gap is exactly 64 and it is
    // missed.
    const Case cases[] = {
        {363, 250, true}, {364, 250, false},  // touching on the right edge
        {237, 250, true}, {236, 250, false},  // and on the left
        {300, 377, true}, {300, 378, false},  // 128 tall boxes
        {300, 123, true}, {300, 122, false},
    };
    for (const Case& c : cases) {
        ma m = arenaWith(300, 250, c.x1, c.y1);
        m.playeurS[0].vig = 40;
        hold(&m, 0, kButtonStrike);
        strikeStep(&m, 0);
        EXPECT_EQ(m.playeurS[1].pv, c.hit ? 70 : 80) << c.x1 << "," << c.y1;
        EXPECT_EQ(m.playeurS[0].pv, 80);  // never the striker
    }
}

TEST(Strike, HoldingStrikesEveryTwentyTicks) {
    ma m = arenaWith(300, 250, 330, 250);
    m.playeurS[0].vig = 40;
    hold(&m, 0, kButtonStrike);
    int hits = 0;
    for (int t = 0; t < 100; ++t) {
        const int before = m.playeurS[1].pv;
        playerPass(&m);
        hits += m.playeurS[1].pv < before ? 1 : 0;
        m.playeurS[1].pv = 80;  // keep the target alive
        // A strike drains vig to 0, so it is refilled each tick to leave the 20-tick cooldown as
        // the only limit: 100 / 20 gives 5 hits.
        m.playeurS[0].vig = 40;
    }
    EXPECT_EQ(hits, 5);
}

TEST(Throw, LaunchesTheWayTheFighterFaces) {
    struct Case {
        const char* facing;
        int row, type, direc, sourx, dx, dy;
    };
    // The sprite row in sour.y selects the facing. Vertical shots are type 0 and horizontal ones
    // type 1 with sour.x 64; direc is 1 where the coordinate decreases, so left and up move by -8.
    const Case cases[] = {
        {"down", 0, 0, 0, 0, 0, 8},
        {"left", 128, 1, 1, 64, -8, 0},
        {"right", 256, 1, 0, 64, 8, 0},
        {"up", 384, 0, 1, 0, 0, -8},
    };
    for (const Case& c : cases) {
        // The other fighter stands far off, so the shot is still in its slot after the first
        // itemPass.
        ma m = arenaWith(300, 250, 600, 450);
        m.playeurS[0].vig = 40;
        m.playeurS[0].sour.y = static_cast<std::int16_t>(c.row);
        hold(&m, 0, kButtonThrow);
        throwStep(&m, 0);
        // A reference, not a copy: the checks after itemPass read the moved shot through it.
        const it& shot = m.itemS[0];
        EXPECT_EQ(shot.type, c.type) << c.facing;
        EXPECT_EQ(shot.direc, c.direc) << c.facing;
        EXPECT_EQ(shot.sour.x, c.sourx) << c.facing;
        EXPECT_EQ(shot.user, 0) << c.facing;
        EXPECT_EQ(shot.dir.x, 300) << c.facing;
        // The shot starts 16 below the fighter's y: 250 + 16.
        EXPECT_EQ(shot.dir.y, 266) << c.facing;
        EXPECT_EQ(m.playeurS[0].vig, 0) << c.facing;
        EXPECT_EQ(m.playeurS[0].tmpA2, 60) << c.facing;
        itemPass(&m);  // first seen one step on
        EXPECT_EQ(shot.dir.x, 300 + c.dx) << c.facing;
        EXPECT_EQ(shot.dir.y, 266 + c.dy) << c.facing;
    }
}

TEST(Throw, ProjectileLeavesTheItemBand) {
    ma m = arenaWith(600, 250, 100, 450);
    // A right-moving shot thrown by player 0, starting at its own thrower's x. It gains 8 a pass,
    // so pass 15 puts it at 720, still inside the band, and pass 16 at 728.
    m.itemS[3] = it{{600, 266, 0, 0}, {64, 0, 64, 64}, 1, 0, 0};
    int lastDrawnX = 0;
    // The cap of 30 passes ends the loop even if the slot is never freed; the type check below
    // then fails.
    for (int t = 0; t < 30 && m.itemS[3].type != -1; ++t) {
        itemPass(&m);
        if (m.shownItems[3].type != -1) {
            lastDrawnX = m.shownItems[3].dir.x;
        }
    }
    EXPECT_EQ(m.itemS[3].type, -1);
    EXPECT_EQ(lastDrawnX, 728);  // drawn beyond 721 once, freed the tick after
    EXPECT_LE(lastDrawnX, 729);
}

TEST(Throw, ProjectileHitsTheOtherFighterOnlyAndOnce) {
    // Player 0 stands on the projectile's path; player 1 threw it.
    ma m = arenaWith(300, 200, 300, 200);
    m.itemS[0] = it{{300, 270, 0, 0}, {0, 0, 64, 64}, 0, 0, 1};
    itemPass(&m);
    EXPECT_EQ(m.playeurS[0].pv, 70);
    EXPECT_EQ(m.playeurS[1].pv, 80);  // its thrower stands there too, unhurt
    EXPECT_EQ(m.itemS[0].type, -1);
}

TEST(Throw, WaitsForFullEnergyAndTheCooldown) {
    ma m = arenaWith(300, 250, 600, 450);
    m.playeurS[0].vig = 40;
    hold(&m, 0, kButtonThrow);
    int throws = 0;
    for (int t = 0; t < 130; ++t) {
        const int before = m.playeurS[0].tmpA2;
        playerPass(&m);
        // A throw puts tmpA2 back to 60 and it otherwise counts down, so a rise across one pass
        // marks exactly one throw.
        throws += m.playeurS[0].tmpA2 > before ? 1 : 0;
        for (it& slot : m.itemS) {
            slot.type = -1;  // keep slots free
        }
    }
    // Energy is back after 40 ticks but the cooldown holds for 60: throws in
    // ticks 1, 61 and 121.
    EXPECT_EQ(throws, 3);
}

TEST(Throw, TokenHolderNeverThrowsAndStandsInThePose) {
    ma m = arenaWith(300, 250, 600, 450);
    m.playeurS[0].bonus = 1;
    hold(&m, 0, kButtonThrow);
    hold(&m, 0, kButtonRight);
    // 100 ticks outlast both the 40 that refill the energy and the 60 of a cooldown, so neither
    // can be why no slot fills.
    for (int t = 0; t < 100; ++t) {
        playerPass(&m);
    }
    for (const it& slot : m.itemS) {
        EXPECT_EQ(slot.type, -1);
    }
    EXPECT_EQ(m.playeurS[0].posSrc, 4);
    EXPECT_EQ(m.playeurS[0].dir.x, 300);  // the pose keeps it from walking
}

TEST(Throw, WithEverySlotTakenTheThrowIsDropped) {
    ma m = arenaWith(300, 250, 600, 450);
    for (it& slot : m.itemS) {
        // Any type other than -1 marks a slot as taken.
        slot.type = 0;
    }
    m.playeurS[0].vig = 40;
    hold(&m, 0, kButtonThrow);
    throwStep(&m, 0);
    // The cooldown starts even though no projectile appears; the user fields still at -1 show that
    // no occupied slot was overwritten.
    EXPECT_EQ(m.playeurS[0].tmpA2, 60);
    for (const it& slot : m.itemS) {
        EXPECT_EQ(slot.user, -1);
    }
}

TEST(Token, PickedUpByTheFirstFighterToReachIt) {
    // Both footprints overlap the token's box at (300, 300).
    ma m = arenaWith(290, 220, 310, 220);
    m.itemS[0] = it{{300, 300, 0, 0}, {128, 0, 64, 64}, 2, 0, -1};
    itemPass(&m);
    // When both fighters reach the token in the same pass, the lower index gets it and the other
    // gets nothing.
    EXPECT_EQ(m.playeurS[0].bonus, 1);
    EXPECT_EQ(m.playeurS[1].bonus, 0);
    EXPECT_EQ(m.itemS[0].dir.x, 216);
    EXPECT_EQ(m.itemS[0].dir.y, 20);
    EXPECT_EQ(m.itemS[0].type, 2);  // never freed
    // Shown in the HUD row, out of everybody's reach.
    m.playeurS[1].dir = Box{216, 41, 0, 0};
    itemPass(&m);
    EXPECT_EQ(m.playeurS[1].bonus, 0);
}

}  // namespace
