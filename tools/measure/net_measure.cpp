// Figures of online play over the simulated link, with the toy match and
// then the real match as the state: five-minute matches at the round trips,
// jitters and losses of the table below, each side's stalls, rollbacks and
// bytes a second; then the cost of the worst correction (restore, 8 ticks,
// save) beside 8 bare steps, and the copy of the match record that each save
// and restore makes.

#include <chrono>
#include <cstdio>
#include <vector>

#include "link_rows.h"
#include "net/protocol.h"
#include "real_match.h"
#include "sim/digest.h"
#include "sim/records.h"
#include "sim/step.h"
#include "toy_match.h"

namespace {

constexpr std::uint32_t kTicks = 5 * 60 * 60;

const LinkRow kRows[] = {
    {0, 0, 0, 1},    {60, 10, 2, 1},  {100, 0, 0, 1},  {100, 10, 2, 1},
    {100, 20, 5, 1}, {150, 20, 5, 1}, {150, 20, 5, 3}, {200, 20, 5, 1},
    {300, 0, 0, 1},  {300, 20, 2, 1}, {300, 20, 5, 1}, {300, 30, 10, 3},
};

// One row with `State` as the match: its first state and its players' inputs.
template <typename State>
void measureRow(const LinkRow& row, std::uint64_t seed, const State& first,
                void (*step)(State*, TickInput), std::uint64_t (*digest)(const State*),
                std::vector<std::uint8_t> (*inputs)(std::uint64_t, std::uint32_t)) {
    const RowRun run = runRow(row, seed, kTicks, first, step, digest, inputs);
    const LinkedReport& r = run.report;
    const std::uint64_t offline = run.offline;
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

// The worst correction (restore, kPredictMax ticks, save) beside as many bare
// steps. The bare steps start again from the first state before the match
// could end, so they never time a match that is over.
template <typename State>
void measureCost(const char* name, Rollback<State>* r, const State& first,
                 void (*step)(State*, TickInput), std::uint64_t (*digest)(const State*)) {
    rollbackStart(r, first, step, digest, 0, 2, 1);
    for (std::uint32_t f = 0; f < kPredictMax; ++f) {
        rollbackTick(r, static_cast<std::uint8_t>(f));
    }
    constexpr long kCalls = 200000;
    const double correction = nanosPerCall(kCalls, [r] {
        r->sync.rollbackFrom = r->sync.frame - kPredictMax;
        rollbackCorrect(r);
    });
    static State m;
    std::uint8_t k = 0;
    constexpr int kRounds = 100;
    double bare = 0;
    for (int round = 0; round < kRounds; ++round) {
        m = first;
        bare += nanosPerCall(kCalls / kRounds, [&k, step] {
            for (std::uint32_t n = 0; n < kPredictMax; ++n, ++k) {
                step(&m, TickInput{{static_cast<std::uint8_t>(k & 0x3f),
                                    static_cast<std::uint8_t>(k >> 2 & 0x3f)}});
            }
        });
    }
    bare /= kRounds;
    std::printf("%s (%zu bytes): restore + %u ticks + save %.1f ns, %u bare steps %.1f ns\n", name,
                sizeof(State), kPredictMax, correction, kPredictMax, bare);
}

void measureCopy() {
    static ma a, b;
    volatile int sink = 0;
    const double copy = nanosPerCall(200000, [&sink] {
        a = b;
        sink = sink + a.objNbr;
    });
    std::printf(
        "one copy of the match record ma (%zu bytes): %.1f ns; a correction of 8 "
        "ticks makes 9\n",
        sizeof(ma), copy);
}

// The floor of the bytes a second: one datagram a tick carrying a single
// input, its headers included, and nothing else (no acknowledgements, no
// resent inputs, no digest reports).
void measureFloor() {
    Packet p{};
    p.kind = PacketKind::kInputs;
    p.inputs.session = 1;
    p.inputs.firstTick = 1000;
    p.inputs.count = 1;
    p.inputs.ack = 999;
    p.inputs.senderTick = 1000;
    std::uint8_t bytes[kPacketMax];
    const std::size_t size = writePacket(p, bytes);
    std::printf(
        "floor: one %zu-byte input packet a tick with its headers: %zu bytes/s each way\n\n", size,
        (size + kEnetOverhead + kUdpIpOverhead) * kTicksPerSecond);
}

}  // namespace

int main() {
    std::printf(
        "Five-minute matches (%u ticks) over the simulated link; 5 %% reordered, 1 %% "
        "duplicated;\nbytes with UDP/IP (28) and ENet (%d) headers.\n\n",
        kTicks, kEnetOverhead);
    measureFloor();
    std::printf(
        " rtt jitter  loss burst delay | stalls host guest share | rollback host guest "
        "max | bytes/s host guest |\n");
    std::uint64_t seed = 100;
    std::printf("The toy match:\n");
    for (const LinkRow& row : kRows) {
        measureRow(row, ++seed, ToyMatch{}, toyStep, toyDigest, playerScript);
    }
    static ma first;
    std::printf("\nThe real match (its arena, its four questions, inputs without pause):\n");
    for (const LinkRow& row : kRows) {
        first = onlineFirstState(++seed);
        measureRow(row, seed, first, matchStep, matchDigest, fighterScript);
    }
    std::printf("\n");
    static Rollback<ToyMatch> toy;
    measureCost("toy match", &toy, ToyMatch{}, toyStep, toyDigest);
    static Rollback<ma> real;
    first = onlineFirstState(7);
    measureCost("real match", &real, first, matchStep, matchDigest);
    measureCopy();
    return 0;
}
