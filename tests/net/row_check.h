#pragma once
// What every row of a link table must show: both sides confirmed every tick,
// ended on the offline digest and never saw a desync, having compared the
// digests of the match as they went. The last report or two are still on
// their way when the table stops, and a report is lost with its datagram
// (ENet sends them reliably, the simulated link does not): at least all the
// others on a clean link, and all but twice the share lost on a lossy one.

#include <gtest/gtest.h>

#include "link_rows.h"

inline void expectRowAgrees(const LinkRow& row, const RowRun& run, std::uint32_t ticks) {
    SCOPED_TRACE(testing::Message() << row.rttMs << " ms, jitter " << row.jitterMs << " ms, loss "
                                    << row.lossPercent << " % in bursts of " << row.burstMean);
    ASSERT_TRUE(run.report.finished);
    for (const SideReport& side : run.report.side) {
        EXPECT_EQ(side.confirmed, ticks);
        EXPECT_EQ(side.finalDigest, run.offline);
        EXPECT_EQ(side.desyncTick, kNoTick);
        const std::uint32_t kept = 100 - 2 * static_cast<std::uint32_t>(row.lossPercent);
        EXPECT_GE((side.stats.compared + 2) * 100, ticks / kDigestEvery * kept);
    }
}
