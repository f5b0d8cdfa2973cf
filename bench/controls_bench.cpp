// The cost of taking one device event into the match's input, next to the
// cheapest way to do it: a table from key to button and one store, which cannot
// let several devices hold one control nor keep a tap shorter than a tick.

#include <benchmark/benchmark.h>

#include <array>

#include "input/layout.h"
#include "input/match_input.h"

namespace {

// 64 events as two players on one keyboard send them, with a gamepad's hat,
// stick and buttons mixed in.
std::array<SDL_Event, 64> makeEvents() {
    constexpr SDLKey kKeys[] = {SDLK_e,      SDLK_s,    SDLK_d,     SDLK_f,
                                SDLK_LCTRL,  SDLK_UP,   SDLK_LEFT,  SDLK_RCTRL,
                                SDLK_RSHIFT, SDLK_DOWN, SDLK_RIGHT, SDLK_LSHIFT};
    std::array<SDL_Event, 64> events{};
    for (std::size_t i = 0; i < events.size(); ++i) {
        SDL_Event& e = events[i];
        switch (i % 4) {
            case 0:
            case 1:
                e.type = i % 8 < 4 ? SDL_KEYDOWN : SDL_KEYUP;
                e.key.type = e.type;
                e.key.keysym.sym = kKeys[i % 12];
                break;
            case 2:
                e.type = SDL_JOYAXISMOTION;
                e.jaxis = SDL_JoyAxisEvent{SDL_JOYAXISMOTION, 0, static_cast<Uint8>(i % 2),
                                           static_cast<Sint16>(i * 997 % 65536 - 32768)};
                break;
            default:
                e.type = SDL_JOYBUTTONDOWN;
                e.jbutton = SDL_JoyButtonEvent{SDL_JOYBUTTONDOWN, 1, static_cast<Uint8>(i % 4),
                                               SDL_PRESSED};
                break;
        }
    }
    return events;
}

void BM_MatchEvent(benchmark::State& state) {
    const auto events = makeEvents();
    MatchInput in;
    startMatchInput(&in, Layout::kShared);
    for (auto _ : state) {
        for (const SDL_Event& e : events) {
            takeMatchEvent(&in, &e);
        }
        benchmark::DoNotOptimize(in.sinceTick);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events.size()));
}
BENCHMARK(BM_MatchEvent);

// The floor: key events only, one store through a table made beforehand.
void BM_FlagStoreFloor(benchmark::State& state) {
    const auto events = makeEvents();
    TickInput tick{};
    std::array<KeyBinding, SDLK_LAST> bound{};
    int count = 0;
    const KeyBinding* keys = layoutKeys(Layout::kShared, &count);
    for (int k = 0; k < count; ++k) {
        bound[keys[k].sym] = keys[k];
    }
    for (auto _ : state) {
        for (const SDL_Event& e : events) {
            if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
                const KeyBinding& key = bound[e.key.keysym.sym];
                std::uint8_t* held = &tick.buttons[key.player];
                *held = static_cast<std::uint8_t>(e.type == SDL_KEYDOWN ? *held | key.button
                                                                        : *held & ~key.button);
            }
        }
        benchmark::DoNotOptimize(tick);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events.size()));
}
BENCHMARK(BM_FlagStoreFloor);

}  // namespace
