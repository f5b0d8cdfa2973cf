// Figures of online play over the simulated link, with the toy match as the
// state: five-minute matches at the round trips, jitters and losses of the
// table below, each side's stalls, rollbacks and bytes a second; then the
// cost of the worst correction (restore, 8 ticks, save) beside 8 bare steps,
// and the copy of the match record that each save and restore makes.

#include <chrono>
#include <cstdio>
#include <vector>

#include "net/link_sim.h"
#include "sim/records.h"
#include "toy_match.h"

namespace {

constexpr std::uint32_t kTicks = 5 * 60 * 60;

struct Row {
    int rttMs, jitterMs, lossPercent, burstMean;
};

const Row kRows[] = {
    {0, 0, 0, 1},    {60, 10, 2, 1},  {100, 0, 0, 1},  {100, 10, 2, 1},
    {100, 20, 5, 1}, {150, 20, 5, 1}, {150, 20, 5, 3}, {200, 20, 5, 1},
    {300, 0, 0, 1},  {300, 20, 2, 1}, {300, 20, 5, 1}, {300, 30, 10, 3},
};

void measureRow(const Row& row, std::uint64_t seed) {
    const LinkParams params{row.rttMs / 2, row.jitterMs, row.lossPercent, row.burstMean, 5, 1,
                            seed};
    const std::vector<std::uint8_t> a = playerScript(seed * 2, kTicks);
    const std::vector<std::uint8_t> b = playerScript(seed * 2 + 1, kTicks);
    const std::uint8_t* const script[2] = {a.data(), b.data()};
    const LinkedReport r = runLinkedMatch(params, kTicks, ToyMatch{}, toyStep, toyDigest, script);
    const std::uint64_t offline =
        offlineDigest(kTicks, ToyMatch{}, toyStep, toyDigest, r.delay, script);
    const bool agree =
        r.finished && r.side[0].finalDigest == offline && r.side[1].finalDigest == offline;
    const RollbackStats& h = r.side[0].stats;
    const RollbackStats& g = r.side[1].stats;
    std::printf("%4d %6d %4d%% %5d %5d | %5u %5u %6.2f%% | %5.2f %5.2f %4u | %5.0f %5.0f | %s\n",
                row.rttMs, row.jitterMs, row.lossPercent, row.burstMean, r.delay, h.stalls,
                g.stalls, 100.0 * (h.stalls > g.stalls ? h.stalls : g.stalls) / kTicks,
                meanRollback(h), meanRollback(g), h.longest > g.longest ? h.longest : g.longest,
                wireBytesPerSecond(r.side[0], kTicks), wireBytesPerSecond(r.side[1], kTicks),
                agree ? "same digest" : "DIGESTS DIFFER");
}

template <typename Body>
double nanosPerCall(long calls, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (long k = 0; k < calls; ++k) {
        body();
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / static_cast<double>(calls);
}

void measureCost() {
    static Rollback<ToyMatch> r;
    rollbackStart(&r, ToyMatch{}, toyStep, toyDigest, 0, 2, 1);
    // Inputs of the other side for the first ticks, so the session can run on.
    for (std::uint32_t f = 0; f < kPredictMax; ++f) {
        rollbackTick(&r, static_cast<std::uint8_t>(f));
    }
    constexpr long kCalls = 2000000;
    const double correction = nanosPerCall(kCalls, [] {
        r.sync.rollbackFrom = r.sync.frame - kPredictMax;
        rollbackCorrect(&r);
    });
    ToyMatch m{};
    const double bare = nanosPerCall(kCalls, [&m] {
        for (int k = 0; k < 8; ++k) {
            toyStep(&m, TickInput{{static_cast<std::uint8_t>(k), 1}});
        }
    });
    std::printf("toy match (%zu bytes): restore + 8 ticks + save %.1f ns, 8 bare steps %.1f ns\n",
                sizeof(ToyMatch), correction, bare);
    static ma a, b;
    volatile int sink = 0;
    const double copy = nanosPerCall(kCalls / 10, [&sink] {
        a = b;
        sink = sink + a.objNbr;
    });
    std::printf(
        "one copy of the match record ma (%zu bytes): %.1f ns; a correction of 8 "
        "ticks makes 9\n",
        sizeof(ma), copy);
}

}  // namespace

int main() {
    std::printf(
        "Five-minute matches (%u ticks) over the simulated link; 5 %% reordered, 1 %% "
        "duplicated;\nbytes with UDP/IP (28) and ENet (%d) headers.\n\n",
        kTicks, kEnetOverhead);
    std::printf(
        " rtt jitter  loss burst delay | stalls host guest share | rollback host guest "
        "max | bytes/s host guest |\n");
    std::uint64_t seed = 100;
    for (const Row& row : kRows) {
        measureRow(row, ++seed);
    }
    std::printf("\n");
    measureCost();
    return 0;
}
