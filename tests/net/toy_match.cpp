/*
 * Folds both players' buttons of each tick into a 64-bit mix, two positions and a tick count,
 * which the digest condenses into one number. The input scripts come from a seeded generator, so a
 * seed always gives the same script.
 */
#include "toy_match.h"

void toyStep(ToyMatch* m, TickInput in) {
    for (int p = 0; p < 2; ++p) {
        const std::uint8_t b = in.buttons[p];
        m->x[p] += ((b & kButtonRight) != 0) - ((b & kButtonLeft) != 0);
        // For given buttons, xor and an odd multiplier map different mixes to different mixes, so
        // an earlier difference is not lost here.
        m->mix = (m->mix ^ (static_cast<std::uint64_t>(b) << (8 * p))) * 0x100000001B3ULL;
    }
    m->mix ^= m->mix >> 29;
    ++m->ticks;
}

std::uint64_t toyDigest(const ToyMatch* m) {
    return m->mix ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(m->x[0])) << 7) ^
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(m->x[1])) << 39) ^ m->ticks;
}

std::vector<std::uint8_t> playerScript(std::uint64_t seed, std::uint32_t ticks) {
    std::vector<std::uint8_t> script(ticks);
    std::uint64_t s = seed * 0x9E3779B97F4A7C15ULL + 7;
    const auto next = [&s](std::uint32_t n) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>((s >> 33) % n);
    };
    std::uint8_t held = 0;
    std::uint32_t left = 0;
    for (std::uint32_t t = 0; t < ticks; ++t) {
        if (left == 0) {
            held = static_cast<std::uint8_t>(next(256));
            // One draw in eight holds for 1 to 3 ticks, the others for 4 to 60; never 0, so the
            // decrement below cannot wrap.
            left = next(8) == 0 ? 1 + next(3) : 4 + next(57);
        }
        script[t] = held;
        --left;
    }
    return script;
}
