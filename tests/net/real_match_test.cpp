// The real match online: the start carries the host's arena and questions,
// and whole matches over the simulated link end on both sides with the
// digest of the same inputs played offline.

#include "real_match.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/match_start.h"
#include "row_check.h"
#include "sim/digest.h"
#include "sim/step.h"

namespace {

// Long enough for the four quizzes and the end: five minutes of play, the
// quizzes' countdowns and reveals, the end screen.
constexpr std::uint32_t kTicks = 5 * 60 * 60 + 4 * (kQuizTicks + kRevealTicks) + kEndTicks + 60;

TEST(MatchStart, TheGuestBuildsTheHostsMatch) {
    for (std::uint64_t seed : {1ULL, 0xfeedfaceULL, ~0ULL}) {
        const ma host = hostMatch(seed);
        ma built;
        matchFromStart(sentStart(host, seed, 3), &built);
        EXPECT_EQ(matchDigest(&built), matchDigest(&host)) << seed;
        ASSERT_EQ(built.objNbr, host.objNbr);
        for (int k = 0; k < host.objNbr; ++k) {
            EXPECT_EQ(built.objetS[k].dir.x, host.objetS[k].dir.x);
            EXPECT_EQ(built.objetS[k].dir.y, host.objetS[k].dir.y);
            EXPECT_EQ(built.objetS[k].sour.x, host.objetS[k].sour.x);
        }
        EXPECT_EQ(built.itemS[0].type, 2);
        EXPECT_EQ(built.itemS[0].dir.x, host.itemS[0].dir.x);
        for (int k = 0; k < kQuizzesPerMatch; ++k) {
            EXPECT_EQ(built.questionHeld[k], 1);
            EXPECT_STREQ(built.questions[k].str, host.questions[k].str);
            EXPECT_STREQ(built.questions[k].rep1, host.questions[k].rep1);
            EXPECT_STREQ(built.questions[k].rep2, host.questions[k].rep2);
            EXPECT_EQ(built.questions[k].goodrep, host.questions[k].goodrep);
        }
    }
}

// What the packet cannot carry is left out on both sides alike: the host
// plays the match built from its own start.
TEST(MatchStart, WhatThePacketCannotCarryIsLeftOut) {
    ma host = hostMatch(5);
    host.questions[2].goodrep = 7;  // a damaged record in the host's file
    host.objetS[0].type = 150;      // no two-digit type
    const Start s = sentStart(host, 5, 2);
    ASSERT_EQ(s.session, 0x600du) << "the start must still encode";
    EXPECT_EQ(s.questionCount, 2);
    EXPECT_EQ(s.levelCount, host.objNbr);  // the bad obstacle out, the token in
    ma built;
    matchFromStart(s, &built);
    EXPECT_EQ(built.objNbr, host.objNbr - 1);
    EXPECT_EQ(built.questionHeld[1], 1);
    EXPECT_EQ(built.questionHeld[2], 0);
    EXPECT_EQ(built.questionHeld[3], 0);
}

const LinkRow kRows[] = {
    {0, 0, 0, 1},    {60, 10, 2, 1},  {120, 30, 10, 1}, {120, 10, 5, 4},
    {200, 30, 5, 1}, {300, 10, 5, 1}, {300, 30, 10, 3},
};

TEST(RealMatchLink, BothSidesEndOnTheOfflineDigestAtEveryRow) {
    std::uint64_t seed = 40;
    for (const LinkRow& row : kRows) {
        ++seed;
        static ma first;
        first = onlineFirstState(seed);
        const RowRun run = runRow(row, seed, kTicks, first, matchStep, matchDigest, fighterScript);
        const LinkedReport& r = run.report;
        expectRowAgrees(row, run, kTicks);
        std::printf("rtt %3d jitter %2d loss %2d%% | delay %d stalls %4u %4u | rollback %.2f %u\n",
                    row.rttMs, row.jitterMs, row.lossPercent, r.delay, r.side[0].stats.stalls,
                    r.side[1].stats.stalls, meanRollback(r.side[0].stats), r.side[0].stats.longest);
    }
}

// The inputs above do reach the quizzes: the match asks its questions and
// ends, so the table plays the real questions and not only the walk.
TEST(RealMatchLink, TheScriptedMatchAsksEveryQuestionAndEnds) {
    const std::vector<std::uint8_t> a = fighterScript(3, kTicks);
    const std::vector<std::uint8_t> b = fighterScript(4, kTicks);
    static ma m;
    m = onlineFirstState(9);
    bool answered = false;
    for (std::uint32_t t = 0; t < kTicks; ++t) {
        matchStep(&m, TickInput{{a[t], b[t]}});
        answered = answered || m.answers[0] != 0 || m.answers[1] != 0;
    }
    EXPECT_EQ(m.deck.asked, kQuizzesPerMatch);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(matchOver(&m));
}

}  // namespace
