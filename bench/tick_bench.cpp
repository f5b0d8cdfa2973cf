// The cost of one match tick (the update of the rules plus drawing the whole
// frame into an 800 x 600 16-bit surface) and of the update alone, next to the
// cost of one full-screen 16-bit blit, measured in the same run, with the
// generated sheets loaded as the game loads them.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "draw/frame.h"
#include "questions/match_files.h"
#include "sim/step.h"
#include "sim/update.h"

namespace {

// Loaded the way the game loads them (converted to the screen's format).
SDL_Surface* sheet(const char* name, int w, int h) {
    const std::string path = std::string(GAME_DIR) + "/img/" + name;
    if (SDL_Surface* s = loadSheet(path.c_str())) {
        return s;
    }
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

struct Bench {
    SDL_Surface* screen;
    MatchSheets sheets;
};

Bench& bench() {
    static Bench b = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_Init(SDL_INIT_VIDEO);
        Bench made{};
        SDL_SetVideoMode(800, 600, 16, SDL_SWSURFACE);  // the display format sheets convert to
        made.screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 600, 16, 0xF800, 0x07E0, 0x001F, 0);
        made.sheets = MatchSheets{made.screen,
                                  sheet("spritec.bmp", 640, 512),
                                  sheet("item.bmp", 384, 64),
                                  sheet("fontc.bmp", 800, 600),
                                  sheet("objet.bmp", 320, 128),
                                  sheet("hud.bmp", 384, 384),
                                  sheet("typo.bmp", 900, 32)};
        keyMatchSheets(&made.sheets);
        return made;
    }();
    return b;
}

void BM_FullScreenBlit(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        SDL_Rect at{0, 0, 0, 0};
        SDL_UpperBlit(b.sheets.sprite_fond, nullptr, b.screen, &at);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullScreenBlit);

// A match where both fighters walk and attack, so every step of the tick does
// its work; they turn around now and then to keep walking.
ma busyMatch() {
    MatchSetup setup = emptySetup(2, 1, 0);
    readArena(&setup, (std::string(GAME_DIR) + "/lv/lv2").c_str());
    ma m;
    buildMatch(setup, &m);
    m.controls[1] = kButtonLeft | kButtonThrow;
    m.controls[0] = kButtonDown | kButtonStrike;
    return m;
}

void turnAround(ma* m, long n) {
    if (n % 200 == 0) {
        m->controls[1] ^= kButtonLeft | kButtonRight;
        m->controls[0] ^= kButtonDown | kButtonUp;
    }
}

void BM_MatchTick(benchmark::State& state) {
    Bench& b = bench();
    ma m = busyMatch();
    long n = 0;
    for (auto _ : state) {
        matchUpdate(&m);
        drawFrame(&m, &b.sheets);
        turnAround(&m, ++n);
    }
}
BENCHMARK(BM_MatchTick);

void BM_MatchUpdate(benchmark::State& state) {
    ma m = busyMatch();
    long n = 0;
    for (auto _ : state) {
        matchUpdate(&m);
        benchmark::DoNotOptimize(&m);
        turnAround(&m, ++n);
    }
}
BENCHMARK(BM_MatchUpdate);

// ---- rollback: what a correction of 8 ticks costs, against its floor ----

// Inputs that keep both fighters busy, 8 ticks of them.
constexpr TickInput kEightTicks[8] = {{{kButtonLeft | kButtonStrike, kButtonRight}},
                                      {{kButtonLeft, kButtonRight | kButtonThrow}},
                                      {{kButtonDown, kButtonUp}},
                                      {{kButtonDown | kButtonThrow, kButtonUp}},
                                      {{kButtonRight, kButtonLeft | kButtonStrike}},
                                      {{kButtonRight, kButtonLeft}},
                                      {{kButtonUp | kButtonStrike, kButtonDown}},
                                      {{kButtonUp, kButtonDown | kButtonThrow}}};

// A correction as rollback makes it: restore the saved state, play 8 ticks
// again, save the state it ends in.
void BM_RollbackOfEightTicks(benchmark::State& state) {
    static ma saved = busyMatch();
    static ma m;
    static ma kept;
    for (auto _ : state) {
        m = saved;
        for (const TickInput& in : kEightTicks) {
            matchStep(&m, in);
        }
        kept = m;
        benchmark::DoNotOptimize(&kept);
    }
}
BENCHMARK(BM_RollbackOfEightTicks);

// The floor: the same 8 ticks, with no state restored or saved.
void BM_EightBareSteps(benchmark::State& state) {
    static ma m = busyMatch();
    const ma start = m;
    long n = 0;
    for (auto _ : state) {
        for (const TickInput& in : kEightTicks) {
            matchStep(&m, in);
        }
        benchmark::DoNotOptimize(&m);
        if (++n % 64 == 0) {
            m = start;  // keep the match in play, away from its end
        }
    }
}
BENCHMARK(BM_EightBareSteps);

// One copy of the whole rollback state.
void BM_CopyTheState(benchmark::State& state) {
    static ma from = busyMatch();
    static ma to;
    for (auto _ : state) {
        to = from;
        benchmark::DoNotOptimize(&to);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(sizeof(ma)));
}
BENCHMARK(BM_CopyTheState);

}  // namespace
