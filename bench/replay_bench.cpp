// The cost of playing a recorded five-minute match headless (reading the file
// included) next to its floor: the same number of bare rule updates on a
// match with the same level, with no input to decode.

#include <benchmark/benchmark.h>

#include <string>

#include "replay/replay_run.h"
#include "sim/update.h"

namespace {

std::string replayPath(const char* name) {
    return std::string(REPLAY_DIR) + "/" + name;
}

void BM_ReplayHeadless(benchmark::State& state, const char* name) {
    static std::uint8_t buffer[kReplayMax];
    static Replay replay;
    static ReplayRun run;
    const std::string path = replayPath(name);
    for (auto _ : state) {
        if (loadReplay(path.c_str(), buffer, &replay) != ReplayVerdict::kOk) {
            state.SkipWithError("the replay cannot be read");
            return;
        }
        runReplayToEnd(&run, &replay);
        benchmark::DoNotOptimize(run.m.playeurS[0].score);
    }
    state.counters["ticks"] = static_cast<double>(run.ticks);
    state.counters["file_bytes"] = static_cast<double>(replay.eventBytes);
}
BENCHMARK_CAPTURE(BM_ReplayHeadless, two_players, "two-players.replay")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayHeadless, against_the_computer, "against-the-computer.replay")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayHeadless, open_arena, "open-arena.replay")
    ->Unit(benchmark::kMillisecond);

// The floor: 18000 updates of the same match with the controls left alone.
void BM_BareUpdates(benchmark::State& state, const char* name) {
    static std::uint8_t buffer[kReplayMax];
    static Replay replay;
    static ReplayRun run;
    if (loadReplay(replayPath(name).c_str(), buffer, &replay) != ReplayVerdict::kOk) {
        state.SkipWithError("the replay cannot be read");
        return;
    }
    for (auto _ : state) {
        startReplayRun(&run, &replay);
        for (int t = 0; t < 18000; ++t) {
            matchUpdate(&run.m);
        }
        benchmark::DoNotOptimize(run.m.playeurS[0].score);
    }
}
BENCHMARK_CAPTURE(BM_BareUpdates, two_players, "two-players.replay")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareUpdates, against_the_computer, "against-the-computer.replay")
    ->Unit(benchmark::kMillisecond);

}  // namespace
