// What a class tournament costs the server: proving one five-minute match
// from the host's upload, beside the game's own headless replay of the
// same match in the same run (reading the replay from memory included,
// as the proof reads its start packet), and pairing 64 players over six
// rounds with their results in between.

#include <benchmark/benchmark.h>

#include <memory>

#include "online_match.h"
#include "tournament/pairing.h"
#include "tournament_support.h"

namespace {

const OnlineMatch& match(const char* name) {
    static const OnlineMatch twoPlayers = onlineMatchOf("two-players.replay");
    static const OnlineMatch openArena = onlineMatchOf("open-arena.replay");
    return std::string(name) == "two-players.replay" ? twoPlayers : openArena;
}

void BM_ProveMatch(benchmark::State& state, const char* name) {
    const OnlineMatch& m = match(name);
    auto proof = std::make_unique<MatchProof>();
    for (auto _ : state) {
        proveMatch(m.upload(), proof.get());
        benchmark::DoNotOptimize(proof->digest);
    }
    if (proof->end != ProofEnd::kComplete) {
        state.SkipWithError("the match is not proven whole");
    }
    state.counters["ticks"] = static_cast<double>(proof->ticksPlayed);
}
BENCHMARK_CAPTURE(BM_ProveMatch, two_players, "two-players.replay")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProveMatch, open_arena, "open-arena.replay")->Unit(benchmark::kMillisecond);

void BM_HeadlessReplayOfTheSameMatch(benchmark::State& state, const char* name) {
    const OnlineMatch& m = match(name);
    Headless h;
    for (auto _ : state) {
        replayHeadless(m.file, &h);
        benchmark::DoNotOptimize(h.run->m.playeurS[0].score);
    }
    if (!h.read) {
        state.SkipWithError("the replay cannot be read");
    }
    state.counters["ticks"] = static_cast<double>(h.run->ticks);
}
BENCHMARK_CAPTURE(BM_HeadlessReplayOfTheSameMatch, two_players, "two-players.replay")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeadlessReplayOfTheSameMatch, open_arena, "open-arena.replay")
    ->Unit(benchmark::kMillisecond);

// A class of range(0) players over range(1) rounds: each pairing, then its
// results. Six rounds of 64 are what a full class needs; sixteen are the
// most a teacher's clicks can ask (an odd class of 7 runs out of fresh
// opponents after seven, and the later searches run into their bound).
void BM_PairRounds(benchmark::State& state, MatchRule rule) {
    const int players = static_cast<int>(state.range(0));
    const int rounds = static_cast<int>(state.range(1));
    int nodes = 0;
    int rematches = 0;
    for (auto _ : state) {
        auto t = tournamentOf(players);
        for (int round = 0; round < rounds; ++round) {
            PairingReport report;
            if (!pairNextRound(t.get(), &report)) {
                state.SkipWithError("a round was not paired");
                return;
            }
            nodes = std::max(nodes, report.nodes);
            rematches += report.rematches;
            playRound(t.get(), rule);
        }
        benchmark::DoNotOptimize(t->rounds[0].tables[0].host);
    }
    state.counters["most_nodes"] = nodes;
    state.counters["rematches"] = benchmark::Counter(rematches, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_PairRounds, mixed_results, mixed)
    ->Args({64, 6})
    ->Args({7, kRoundsMax})
    ->Args({63, kRoundsMax})
    ->Args({64, kRoundsMax})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PairRounds, stronger_wins, lowerIndexWins)
    ->Args({64, 6})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PairRounds, host_always_wins, hostWins)
    ->Args({64, 6})
    ->Args({64, kRoundsMax})
    ->Unit(benchmark::kMillisecond);

}  // namespace
