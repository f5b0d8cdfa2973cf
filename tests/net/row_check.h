#pragma once
// What every row of a link table must show: both sides confirmed every tick,
// ended on the offline digest and never saw a desync.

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
    }
}
