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

// Six rounds of 64 players: each pairing, then its results.
void BM_PairSixRounds(benchmark::State& state, MatchRule rule) {
    int nodes = 0;
    int rematches = 0;
    for (auto _ : state) {
        auto t = tournamentOf(kTournamentPlayersMax);
        for (int round = 0; round < roundsNeeded(kTournamentPlayersMax); ++round) {
            PairingReport report;
            if (!pairNextRound(t.get(), &report)) {
                state.SkipWithError("a round was not paired");
                return;
            }
            nodes = std::max(nodes, report.nodes);
            rematches += report.rematches;
            playRound(t.get(), rule);
        }
        benchmark::DoNotOptimize(t->rounds[5].tables[0].host);
    }
    state.counters["most_nodes"] = nodes;
    state.counters["rematches"] = benchmark::Counter(rematches, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_PairSixRounds, mixed_results, mixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PairSixRounds, stronger_wins, lowerIndexWins)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PairSixRounds, host_always_wins, hostWins)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The most a teacher's click can cost: sixteen rounds of a class of 64
// (and of an odd class of 7, which runs out of fresh opponents after six),
// the later rounds' searches running into their bound.
void BM_PairEveryRound(benchmark::State& state, MatchRule rule) {
    const int players = static_cast<int>(state.range(0));
    int nodes = 0;
    int rematches = 0;
    for (auto _ : state) {
        auto t = tournamentOf(players);
        for (int round = 0; round < kRoundsMax; ++round) {
            PairingReport report;
            if (!pairNextRound(t.get(), &report)) {
                state.SkipWithError("a round was not paired");
                return;
            }
            nodes = std::max(nodes, report.nodes);
            rematches += report.rematches;
            playRound(t.get(), rule);
        }
    }
    state.counters["most_nodes"] = nodes;
    state.counters["rematches"] = benchmark::Counter(rematches, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_PairEveryRound, mixed_results, mixed)
    ->Arg(7)
    ->Arg(63)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PairEveryRound, host_always_wins, hostWins)
    ->Arg(7)
    ->Arg(63)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond);

}  // namespace
