#include "sim/opponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace {

struct Spot {
    int x, y, bonus;
};

// A one-player match mid-fight: the computer plays record 0 through the
// gamepad set, which the devices have left fully pressed. Its fighter has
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
        for (int& flag : m.joueurmanHBGD) flag = 0;
        for (int& flag : m.joueurclavHBGD) flag = 1;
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
    std::initializer_list<Control> pressed;
    int cooldown1After, cooldown2After;
};

// One situation per code the decision can give. Cooldowns of 1 are counted
// down before the decision, so that attack is chosen in the same tick.
const StepCase kStepCases[] = {
    {0, {50, 100, 1}, {700, 450, 0}, 10, 10, {}, 9, 9},
    {2, {50, 300, 0}, {705, 473, 0}, 10, 10, {kUp}, 9, 9},
    {3, {0, 0, 0}, {1000, 1000, 0}, 0, 0, {kDown}, 0, 0},
    {5, {200, 300, 0}, {705, 473, 0}, 10, 10, {kLeft}, 9, 9},
    {7, {400, 300, 0}, {705, 473, 0}, 10, 10, {kRight}, 9, 9},
    {22, {200, 300, 0}, {200, 320, 0}, 0, 0, {kUp, kAttack1}, 50, 0},
    {33, {200, 324, 0}, {200, 300, 0}, 0, 0, {kDown, kAttack1}, 50, 0},
    {55, {200, 300, 0}, {210, 300, 0}, 1, 10, {kLeft, kAttack1}, 50, 9},
    {77, {224, 300, 0}, {200, 300, 0}, 0, 10, {kRight, kAttack1}, 50, 9},
    {26, {300, 100, 0}, {379, 400, 0}, 10, 0, {kUp, kAttack2}, 9, 50},
    {39, {379, 400, 0}, {300, 100, 0}, 10, 1, {kDown, kAttack2}, 9, 50},
    {65, {300, 300, 0}, {500, 379, 0}, 10, 0, {kLeft, kAttack2}, 9, 50},
    {91, {500, 379, 0}, {300, 300, 0}, 10, 0, {kRight, kAttack2}, 9, 50},
};

TEST(OpponentStep, PressesExactlyTheFactorsOfItsCode) {
    for (const StepCase& c : kStepCases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        OnePlayerMatch match(c.ia, c.joueur, c.cooldown1, c.cooldown2);
        opponentStep(&match.m);
        ASSERT_EQ(match.m.iaMove, c.code);
        int want[6] = {1, 1, 1, 1, 1, 1};
        for (const Control control : c.pressed) want[control] = 0;
        for (int flag = 0; flag < 6; ++flag) {
            EXPECT_EQ(match.m.joueurmanHBGD[flag], want[flag]) << "gamepad flag " << flag;
            EXPECT_EQ(match.m.joueurclavHBGD[flag], 1) << "keyboard flag " << flag;
        }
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
        ASSERT_EQ(match.m.joueurmanHBGD[kAttack1], want == 55 ? 0 : 1) << "tick " << tick;
        ASSERT_EQ(match.m.joueurmanHBGD[kAttack2], want == 65 ? 0 : 1) << "tick " << tick;
    }
}

// A two-player match: the step leaves every byte of the match alone, even
// with the fighter standing in the token window.
TEST(OpponentStep, DoesNothingInATwoPlayerMatch) {
    OnePlayerMatch match({380, 260, 0}, {705, 473, 0}, 5, 7);
    match.m.ia = 0;
    match.m.iaMove = 123;
    match.m.joueurmanHBGD[kUp] = 1;
    ma before{};
    std::memcpy(&before, &match.m, sizeof(ma));
    opponentStep(&match.m);
    EXPECT_EQ(std::memcmp(&before, &match.m, sizeof(ma)), 0);
    EXPECT_EQ(match.m.playeurS[0].bonus, 0);
    EXPECT_EQ(match.m.cooldown1, 5);
}

}  // namespace
