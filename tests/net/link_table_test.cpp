// Whole five-minute matches, both sides, over the simulated link: every row
// of the table must end with the same digest on both sides, equal to the
// offline match of the same inputs, and never report a desync. The figures
// (stalls, rollbacks, bytes) are printed for reading; scripts/measure_net.sh
// measures them.

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "row_check.h"
#include "toy_match.h"

namespace {

constexpr std::uint32_t kTicks = 5 * 60 * 60;

// Round trips of 0 to 300 ms, each with some jitter and loss; the worst
// combinations at the longer ones. Every row reorders 5 % and duplicates 1 %.
const LinkRow kRows[] = {
    {0, 0, 0, 1},    {0, 10, 2, 1},    {60, 0, 0, 1},    {60, 10, 2, 1},  {60, 30, 5, 3},
    {120, 0, 0, 1},  {120, 10, 5, 1},  {120, 30, 10, 1}, {120, 10, 5, 4}, {200, 10, 2, 1},
    {200, 30, 5, 1}, {200, 30, 10, 3}, {300, 0, 0, 1},   {300, 10, 5, 1}, {300, 30, 10, 3},
};

TEST(LinkTable, BothSidesEndOnTheOfflineDigestAtEveryRow) {
    std::uint64_t seed = 1;
    for (const LinkRow& row : kRows) {
        ++seed;
        const RowRun run = runRow(row, seed, kTicks, ToyMatch{}, toyStep, toyDigest, playerScript);
        const LinkedReport& r = run.report;
        expectRowAgrees(row, run, kTicks);
        for (const SideReport& side : r.side) {
            EXPECT_EQ(droppedTotal(side.drops), 0u);  // duplicates are taken, not dropped
        }
        const SideReport& host = r.side[0];
        std::printf(
            "rtt %3d jitter %2d loss %2d%% burst %d | delay %d stalls %4u %4u | "
            "rollback mean %.2f longest %u | bytes/s %5.0f %5.0f\n",
            row.rttMs, row.jitterMs, row.lossPercent, row.burstMean, r.delay, host.stats.stalls,
            r.side[1].stats.stalls, meanRollback(host.stats), host.stats.longest,
            wireBytesPerSecond(host, kTicks), wireBytesPerSecond(r.side[1], kTicks));
    }
}

}  // namespace
