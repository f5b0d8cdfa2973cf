#include "sim/opponent.h"

#include "sim/decision.h"

namespace {

// Ticks before the opponent may choose the same attack again.
constexpr int kOpponentCooldown = 50;

// The button each factor of an action code presses.
struct Press {
    int factor;
    Button button;
};
constexpr Press kPresses[] = {
    {kCodeUp, kButtonUp},       {kCodeDown, kButtonDown},     {kCodeLeft, kButtonLeft},
    {kCodeRight, kButtonRight}, {kCodeStrike, kButtonStrike}, {kCodeThrow, kButtonThrow},
};

void countDown(int& cooldown) {
    if (cooldown > 0)
        --cooldown;
}

}  // namespace

void opponentStep(ma* m) {
    if (m->ia != 1)
        return;  // a two-player match: the gamepad belongs to a person

    // Counted down first, so a cooldown of 1 frees its attack in this tick.
    countDown(m->cooldown1);
    countDown(m->cooldown2);
    m->iaMove = iaAction(m->cooldown1, m->cooldown2, m->playeurS, m->cmdType);

    // Every press lasts exactly one tick; this also overrides whatever the
    // joystick or mouse wrote since the last tick.
    m->controls[0] = 0;
    if (m->iaMove == 0)
        return;
    for (const Press& p : kPresses) {
        if (m->iaMove % p.factor == 0)
            m->controls[0] = static_cast<std::uint8_t>(m->controls[0] | p.button);
    }
    // The choice is what is gated, whether or not the fighter's own attack
    // was ready to take effect.
    if (m->iaMove % kCodeStrike == 0)
        m->cooldown1 = kOpponentCooldown;
    if (m->iaMove % kCodeThrow == 0)
        m->cooldown2 = kOpponentCooldown;
}
