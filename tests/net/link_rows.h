#pragma once
// One row of a table of link conditions: both sides of a whole match over
// the simulated link with scripted inputs, and the digest of the same
// inputs played offline. The tests check it, the measurement prints it.

#include <cstdint>
#include <vector>

#include "link_sim.h"

struct LinkRow {
    int rttMs;
    int jitterMs;
    int lossPercent;
    int burstMean;
};

struct RowRun {
    LinkedReport report;
    std::uint64_t offline;  // the digest of the same inputs played offline
};

// Every row reorders 5 % of the datagrams and duplicates 1 %.
template <typename State>
RowRun runRow(const LinkRow& row, std::uint64_t seed, std::uint32_t ticks, const State& first,
              void (*step)(State*, TickInput), std::uint64_t (*digest)(const State*),
              std::vector<std::uint8_t> (*inputs)(std::uint64_t, std::uint32_t)) {
    const LinkParams params{row.rttMs / 2, row.jitterMs, row.lossPercent, row.burstMean, 5, 1,
                            seed};
    const std::vector<std::uint8_t> a = inputs(seed * 2, ticks);
    const std::vector<std::uint8_t> b = inputs(seed * 2 + 1, ticks);
    const std::uint8_t* const script[2] = {a.data(), b.data()};
    RowRun run;
    run.report = runLinkedMatch(params, ticks, first, step, digest, script);
    run.offline = offlineDigest(ticks, first, step, digest, run.report.delay, script);
    return run;
}
