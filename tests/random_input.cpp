/*
 * Turns a seed into a time-ordered script of SDL events. randomInput mixes the seed into an Lcg,
 * draws whether and when the match ends early, then walks forward in time adding pauses and
 * randomEvent results, and sorts at the end. The draws share one generator state, so adding or
 * reordering one changes what follows.
 */
#include "random_input.h"

#include <algorithm>

int Lcg::below(int n) {
    // Wraps modulo 2^64. The low bits of such a generator repeat in short cycles, so the upper 31
    // are used, which also fit an int. n must be above 0.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
}

namespace {

// The keys of every layout, and one that drives nobody.
constexpr SDLKey kKeys[] = {SDLK_UP,    SDLK_DOWN,   SDLK_LEFT,  SDLK_RIGHT,  SDLK_q,
                            SDLK_w,     SDLK_e,      SDLK_d,     SDLK_s,      SDLK_f,
                            SDLK_LCTRL, SDLK_LSHIFT, SDLK_RCTRL, SDLK_RSHIFT, SDLK_a};
constexpr int kKeyCount = sizeof kKeys / sizeof kKeys[0];
constexpr Uint8 kHats[] = {SDL_HAT_CENTERED,  SDL_HAT_UP,
                           SDL_HAT_DOWN,      SDL_HAT_LEFT,
                           SDL_HAT_RIGHT,     SDL_HAT_LEFTUP,
                           SDL_HAT_RIGHTDOWN, SDL_HAT_RIGHTUP,
                           SDL_HAT_LEFTDOWN,  SDL_HAT_UP | SDL_HAT_DOWN};
constexpr Uint8 kButtonTypes[] = {SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP, SDL_MOUSEBUTTONDOWN,
                                  SDL_MOUSEBUTTONUP};

SDL_Event randomEvent(Lcg* rng) {
    const auto pad = static_cast<Uint8>(rng->below(3));  // the third is not listened to
    switch (rng->below(4)) {
        case 0:
            return keyEvent(rng->below(2) == 0 ? SDL_KEYDOWN : SDL_KEYUP,
                            kKeys[rng->below(kKeyCount)]);
        case 1:
            // The literal 10 is the length of kHats, as the 4 below is of kButtonTypes; change
            // them with the tables.
            return hatEvent(pad, 0, kHats[rng->below(10)]);
        case 2:
            return axisEvent(pad, static_cast<Uint8>(rng->below(3)), rng->below(65536) - 32768);
        default: {
            SDL_Event e =
                buttonEvent(kButtonTypes[rng->below(4)], static_cast<Uint8>(1 + rng->below(3)));
            // SDL_Event is a union: in a mouse event this write would land in another field.
            if (e.type == SDL_JOYBUTTONDOWN || e.type == SDL_JOYBUTTONUP) {
                e.jbutton.which = pad;
            }
            return e;
        }
    }
}

}  // namespace

RandomInput randomInput(std::uint64_t seed, Millis length, bool mayEnd) {
    // splitmix64, so neighbouring seeds start far apart
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    Lcg rng{z ^ (z >> 31)};
    RandomInput input{{}, -1, -1};
    // At most one ending is drawn: 1/4 leave, and 3/4 x 1/5 = 15% close. Without mayEnd neither
    // draw is made, so the same seed gives another script.
    if (mayEnd && rng.below(4) == 0) {
        input.leaveAt = 1 + rng.below(static_cast<int>(length));
    } else if (mayEnd && rng.below(5) == 0) {
        input.closeAt = 1 + rng.below(static_cast<int>(length));
    }
    for (Millis at = rng.below(300); at < length; at += 10 + rng.below(500)) {
        if (rng.below(120) == 0) {
            // A pause of up to three seconds; what comes meanwhile is thrown away.
            input.script.push_back({at, keyEvent(SDL_KEYDOWN, SDLK_p)});
            at += rng.below(3000);
            input.script.push_back(
                {at, keyEvent(rng.below(2) == 0 ? SDL_KEYDOWN : SDL_KEYUP, SDLK_SPACE)});
            continue;
        }
        input.script.push_back({at, randomEvent(&rng)});
    }
    if (input.leaveAt >= 0) {
        input.script.push_back({input.leaveAt, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)});
    }
    if (input.closeAt >= 0) {
        input.script.push_back({input.closeAt, quitEvent()});
    }
    // The ending was appended last but may fall earlier. Stability keeps events of the same
    // millisecond in the order they were added, such as a pause of 0 ms and its Space.
    std::stable_sort(input.script.begin(), input.script.end(),
                     [](const Scripted& a, const Scripted& b) { return a.at < b.at; });
    return input;
}
