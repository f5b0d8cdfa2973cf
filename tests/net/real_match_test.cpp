// The real match online: the start carries the host's arena and questions,
// and whole matches over the simulated link end on both sides with the
// digest of the same inputs played offline.

#include "real_match.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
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
        buildMatch(setupFromStart(sentStart(hostSetup(seed), 3)), &built);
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
    MatchSetup host = hostSetup(5);
    host.questions[2].goodrep = 7;  // a damaged record in the host's file
    host.obstacles[0].type = 150;   // no two-digit type
    const Start s = sentStart(host, 2);
    ASSERT_EQ(s.session, 0x600du) << "the start must still encode";
    EXPECT_EQ(s.questionCount, 2);
    EXPECT_EQ(s.levelCount, host.obstacleCount);  // the bad obstacle out, the token in
    ma built;
    buildMatch(setupFromStart(s), &built);
    EXPECT_EQ(built.objNbr, host.obstacleCount - 1);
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

// What a side's confirmed states show of each quiz: the question and its two
// answers in their order, as the countdown draws them; at the reveal the
// right answer and each player's first answer; the scores once it applies.
struct QuizSeen {
    std::uint32_t opened, revealed, applied;  // ticks
    std::string question, answer1, answer2;
    int right;
    int answers[2];
    int scores[2];
};

struct QuizWatch {
    std::vector<QuizSeen> seen[2];
    Phase phase[2] = {Phase::kPlay, Phase::kPlay};
    std::uint32_t ticks[2] = {0, 0};
    bool gap = false;  // a tick skipped or its state missing
};

void watchQuiz(void* context, int side, std::uint32_t tick, const ma* m) {
    QuizWatch* w = static_cast<QuizWatch*>(context);
    if (m == nullptr || tick != w->ticks[side] + 1) {
        w->gap = true;
        return;
    }
    w->ticks[side] = tick;
    const Phase was = w->phase[side];
    w->phase[side] = m->phase;
    std::vector<QuizSeen>& seen = w->seen[side];
    if (m->phase == Phase::kQuiz && was != Phase::kQuiz) {
        const Question& q = m->questions[m->quiz];
        seen.push_back(QuizSeen{tick, 0, 0, q.str, q.rep1, q.rep2, 0, {0, 0}, {0, 0}});
    } else if (seen.empty()) {
        return;
    } else if (m->phase == Phase::kReveal && was == Phase::kQuiz) {
        seen.back().revealed = tick;
        seen.back().right = m->questions[m->quiz].goodrep;
        seen.back().answers[0] = m->answers[0];
        seen.back().answers[1] = m->answers[1];
    } else if (was == Phase::kReveal && m->phase != Phase::kReveal) {
        seen.back().applied = tick;
        seen.back().scores[0] = m->playeurS[0].score;
        seen.back().scores[1] = m->playeurS[1].score;
    }
}

// Over a slow and lossy link, where answers pressed on one side are first
// mispredicted on the other: both sides show every quiz alike, on the same
// ticks, with the host's questions in the order its deck dealt them.
TEST(RealMatchLink, BothSidesShowTheSameQuizzesOnTheSameTicks) {
    constexpr std::uint64_t kSeed = 77;
    static ma first;
    static ma host;
    host = hostMatch(kSeed);
    first = onlineFirstState(kSeed);
    const std::vector<std::uint8_t> a = fighterScript(kSeed * 2, kTicks);
    const std::vector<std::uint8_t> b = fighterScript(kSeed * 2 + 1, kTicks);
    const std::uint8_t* const script[2] = {a.data(), b.data()};
    const LinkParams params{100, 30, 10, 3, 5, 1, kSeed};  // 200 ms round trip
    QuizWatch watch;
    const LinkWatch<ma> onConfirmed{watchQuiz, &watch};
    const LinkedReport r =
        runLinkedMatch(params, kTicks, first, matchStep, matchDigest, script, &onConfirmed);
    ASSERT_TRUE(r.finished);
    EXPECT_GT(r.side[0].stats.rollbacks + r.side[1].stats.rollbacks, 100u);
    EXPECT_FALSE(watch.gap);
    EXPECT_EQ(watch.ticks[0], kTicks);
    EXPECT_EQ(watch.ticks[1], kTicks);
    ASSERT_EQ(watch.seen[0].size(), static_cast<std::size_t>(kQuizzesPerMatch));
    ASSERT_EQ(watch.seen[1].size(), watch.seen[0].size());
    int bothAnswered = 0;
    bool rightAnswer = false;
    bool wrongAnswer = false;
    for (int k = 0; k < kQuizzesPerMatch; ++k) {
        SCOPED_TRACE(k);
        const QuizSeen& h = watch.seen[0][k];
        const QuizSeen& g = watch.seen[1][k];
        EXPECT_EQ(h.question, host.questions[k].str);
        EXPECT_EQ(h.answer1, host.questions[k].rep1);
        EXPECT_EQ(h.answer2, host.questions[k].rep2);
        EXPECT_EQ(h.right, host.questions[k].goodrep);
        EXPECT_EQ(g.question, h.question);
        EXPECT_EQ(g.answer1, h.answer1);
        EXPECT_EQ(g.answer2, h.answer2);
        EXPECT_EQ(g.right, h.right);
        EXPECT_EQ(g.answers[0], h.answers[0]);
        EXPECT_EQ(g.answers[1], h.answers[1]);
        EXPECT_EQ(g.scores[0], h.scores[0]);
        EXPECT_EQ(g.scores[1], h.scores[1]);
        EXPECT_EQ(g.opened, h.opened);
        EXPECT_EQ(g.revealed, h.revealed);
        EXPECT_EQ(g.applied, h.applied);
        EXPECT_GT(h.revealed, h.opened);
        EXPECT_GT(h.applied, h.revealed);
        bothAnswered += h.answers[0] != 0 && h.answers[1] != 0;
        for (const int answer : h.answers) {
            rightAnswer = rightAnswer || answer == h.right;
            wrongAnswer = wrongAnswer || (answer != 0 && answer != h.right);
        }
    }
    // The scripts answer: the check covers answers that arrive late, right
    // and wrong ones.
    EXPECT_GT(bothAnswered, 0);
    EXPECT_TRUE(rightAnswer);
    EXPECT_TRUE(wrongAnswer);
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
