#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "sim/decision.h"

namespace {

// One situation the opponent may face: both fighters and its cooldowns.
struct Situation {
    pa playeurS[2];
    int attack1, attack2;
};

// 1024 situations spread over the clamp range, every mix of holders and
// cooldowns, a quarter of them with the target close by, so that every rule
// group is reached.
std::array<Situation, 1024> makeSituations() {
    std::array<Situation, 1024> all{};
    std::uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        Situation& s = all[i];
        const int x = 32 + next(674);
        const int y = 41 + next(433);
        const bool close = i % 4 == 0;
        s.playeurS[0].dir.x = static_cast<std::int16_t>(x);
        s.playeurS[0].dir.y = static_cast<std::int16_t>(y);
        s.playeurS[1].dir.x = static_cast<std::int16_t>(close ? x + next(61) - 30 : 32 + next(674));
        s.playeurS[1].dir.y = static_cast<std::int16_t>(close ? y + next(61) - 30 : 41 + next(433));
        s.playeurS[0].bonus = static_cast<int>(i >> 2) & 1;
        s.playeurS[1].bonus = static_cast<int>(i >> 3) & 1;
        s.attack1 = (i & 1) != 0 ? 0 : 30;
        s.attack2 = (i & 2) != 0 ? 0 : 30;
    }
    return all;
}

// One decision, as the opponent step makes once a tick. The opponent's bonus
// is put back after each call so that the token window keeps being reached.
void BM_IaAction(benchmark::State& state) {
    std::array<Situation, 1024> situations = makeSituations();
    std::size_t i = 0;
    for (auto _ : state) {
        Situation& s = situations[i];
        const int bonus = s.playeurS[0].bonus;
        benchmark::DoNotOptimize(iaAction(s.attack1, s.attack2, s.playeurS, 0));
        s.playeurS[0].bonus = bonus;
        i = (i + 1) % situations.size();
    }
}
BENCHMARK(BM_IaAction);

}  // namespace
