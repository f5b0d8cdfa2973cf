#include "sim/opponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace {

struct Spot {
    int x, y, bonus;
};

// A one-player match mid-fight: the computer plays record 0 through player
// 0's controls, which the devices have left fully pressed. Its fighter has
// neither energy nor ready attacks: the opponent's own cooldowns do not care.
struct OnePlayerMatch {
    ma m{};

    OnePlayerMatch(Spot ia, Spot joueur, int cooldown1, int cooldown2) {
        m.nbplayeur = 2;
        m.ia = 1;
        m.cmdType = 0;
        m.cooldown1 = cooldown1;
        m.cooldown2 = cooldown2;
        place(0, ia);
        place(1, joueur);
        m.playeurS[0].tmpA1 = 20;
        m.playeurS[0].tmpA2 = 60;
        m.controls[0] = kFighterButtons;
        m.controls[1] = 0;
    }

    void place(int i, Spot s) {
        m.playeurS[i].dir.x = static_cast<std::int16_t>(s.x);
        m.playeurS[i].dir.y = static_cast<std::int16_t>(s.y);
        m.playeurS[i].bonus = s.bonus;
        m.playeurS[i].type = i;
        m.playeurS[i].pv = 80;
    }
};

struct StepCase {
    int code;
    Spot ia, joueur;
    int cooldown1, cooldown2;
    std::initializer_list<Button> pressed;
    int cooldown1After, cooldown2After;
};

// One situation per code the decision can give. Cooldowns of 1 are counted
// down before the decision, so that attack is chosen in the same tick.
const StepCase kStepCases[] = {
    {0, {50, 100, 1}, {700, 450, 0}, 10, 10, {}, 9, 9},
    {2, {50, 300, 0}, {705, 473, 0}, 10, 10, {kButtonUp}, 9, 9},
    {3, {0, 0, 0}, {1000, 1000, 0}, 0, 0, {kButtonDown}, 0, 0},
    {5, {200, 300, 0}, {705, 473, 0}, 10, 10, {kButtonLeft}, 9, 9},
    {7, {400, 300, 0}, {705, 473, 0}, 10, 10, {kButtonRight}, 9, 9},
    {22, {200, 300, 0}, {200, 320, 0}, 0, 0, {kButtonUp, kButtonStrike}, 50, 0},
    {33, {200, 324, 0}, {200, 300, 0}, 0, 0, {kButtonDown, kButtonStrike}, 50, 0},
    {55, {200, 300, 0}, {210, 300, 0}, 1, 10, {kButtonLeft, kButtonStrike}, 50, 9},
    {77, {224, 300, 0}, {200, 300, 0}, 0, 10, {kButtonRight, kButtonStrike}, 50, 9},
    {26, {300, 100, 0}, {379, 400, 0}, 10, 0, {kButtonUp, kButtonThrow}, 9, 50},
    {39, {379, 400, 0}, {300, 100, 0}, 10, 1, {kButtonDown, kButtonThrow}, 9, 50},
    {65, {300, 300, 0}, {500, 379, 0}, 10, 0, {kButtonLeft, kButtonThrow}, 9, 50},
    {91, {500, 379, 0}, {300, 300, 0}, 10, 0, {kButtonRight, kButtonThrow}, 9, 50},
};

TEST(OpponentStep, PressesExactlyTheFactorsOfItsCode) {
    for (const StepCase& c : kStepCases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        OnePlayerMatch match(c.ia, c.joueur, c.cooldown1, c.cooldown2);
        opponentStep(&match.m);
        ASSERT_EQ(match.m.iaMove, c.code);
        unsigned want = 0;
        for (const Button b : c.pressed) want |= b;
        EXPECT_EQ(match.m.controls[0], want) << "the computer's buttons";
        EXPECT_EQ(match.m.controls[1], 0u) << "the other player's buttons";
        EXPECT_EQ(match.m.cooldown1, c.cooldown1After);
        EXPECT_EQ(match.m.cooldown2, c.cooldown2After);
    }
}

// Standing next to the target for good: a strike, a throw the tick after (the
// strike is cooling), walking while both cool, and each attack again exactly
// 50 ticks after it was last chosen.
TEST(OpponentStep, ChoosesEachAttackOnceInFiftyTicks) {
    OnePlayerMatch match({200, 300, 0}, {210, 300, 0}, 0, 0);
    for (int tick = 0; tick < 160; ++tick) {
        opponentStep(&match.m);
        const int want = tick % 50 == 0 ? 55 : tick % 50 == 1 ? 65 : 5;
        ASSERT_EQ(match.m.iaMove, want) << "tick " << tick;
        ASSERT_EQ((match.m.controls[0] & kButtonStrike) != 0, want == 55) << "tick " << tick;
        ASSERT_EQ((match.m.controls[0] & kButtonThrow) != 0, want == 65) << "tick " << tick;
    }
}

// A two-player match: the step leaves every byte of the match alone, even
// with the fighter standing in the token window.
TEST(OpponentStep, DoesNothingInATwoPlayerMatch) {
    OnePlayerMatch match({380, 260, 0}, {705, 473, 0}, 5, 7);
    match.m.ia = 0;
    match.m.iaMove = 123;
    match.m.controls[0] = kButtonLeft;
    ma before{};
    std::memcpy(&before, &match.m, sizeof(ma));
    opponentStep(&match.m);
    EXPECT_EQ(std::memcmp(&before, &match.m, sizeof(ma)), 0);
    EXPECT_EQ(match.m.playeurS[0].bonus, 0);
    EXPECT_EQ(match.m.cooldown1, 5);
}

}  // namespace
