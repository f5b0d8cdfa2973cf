// A match's result proven from the host's upload, beside the game's own
// headless replay of the same match: the recorded matches of tests/replays,
// played again as an online match is (from the start packet the host
// sends), recorded as the game records an online match, then proven from
// the upload and replayed headless from the file. Both must agree on every
// score and on the digest; an upload cut short anywhere is marked, never
// played past what it holds.

#include "tournament/proof.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "online_match.h"
#include "sim/digest.h"

namespace {

constexpr const char* kReplays[] = {"two-players.replay", "against-the-computer.replay",
                                    "open-arena.replay"};

TEST(Proof, AWholeMatchProvesWhatItsHeadlessReplaySays) {
    for (const char* name : kReplays) {
        SCOPED_TRACE(name);
        const OnlineMatch match = onlineMatchOf(name);
        ASSERT_GT(match.ticks, 0u);
        Headless h;
        replayHeadless(match.file, &h);
        ASSERT_TRUE(h.read);
        auto proof = std::make_unique<MatchProof>();
        proveMatch(match.upload(), proof.get());
        EXPECT_EQ(proof->end, ProofEnd::kComplete);
        EXPECT_EQ(proof->ticksPlayed, h.run->ticks);
        EXPECT_EQ(proof->scores[0], h.run->m.playeurS[0].score);
        EXPECT_EQ(proof->scores[1], h.run->m.playeurS[1].score);
        EXPECT_EQ(proof->digest, matchDigest(&h.run->m));
        EXPECT_EQ(proof->digest, h.replay.digest);  // as the game recorded it
        const int winner = proof->scores[0] > proof->scores[1]   ? 0
                           : proof->scores[1] > proof->scores[0] ? 1
                                                                 : -1;
        EXPECT_EQ(proof->winner, winner);
        EXPECT_EQ(proof->quizCount,
                  h.run->m.deck.asked > kQuizzesPerMatch ? kQuizzesPerMatch : h.run->m.deck.asked);
    }
}

// The headless replay stopped after `ticks` ticks, as a match cut there.
std::uint64_t digestAfter(const Headless& h, std::uint32_t ticks) {
    auto run = std::make_unique<ReplayRun>();
    startReplayRun(run.get(), &h.replay);
    while (run->ticks < ticks && replayStep(run.get())) {
    }
    return matchDigest(&run->m);
}

TEST(Proof, AnUploadCutShortIsMarkedAndPlayedAsFarAsItGoes) {
    const OnlineMatch match = onlineMatchOf("two-players.replay");
    Headless h;
    replayHeadless(match.file, &h);
    ASSERT_TRUE(h.read);
    const std::uint32_t all = match.ticks;
    struct Case {
        const char* what;
        std::uint32_t held;       // ticks uploaded
        bool over;                // the host said it ended...
        std::uint32_t overTicks;  // ...here
        std::uint32_t played;     // what the proof plays
    };
    const Case cases[] = {
        {"nothing but the start", 0, false, 0, 0},
        {"one tick", 1, false, 0, 1},
        {"as the first question comes up", 3600, false, 0, 3600},
        {"in the middle of the first question", 3700, false, 0, 3700},
        {"half the match", all / 2, false, 0, all / 2},
        {"one tick short of the end", all - 1, false, 0, all - 1},
        {"ended early by the host's word", all, true, 5000, 5000},
        {"said over at 0", all, true, 0, 0},
        {"said over past what it holds", 4000, true, all, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UploadedMatch up = match.upload();
        up.ticks = c.held;
        up.over = c.over;
        up.overTicks = c.overTicks;
        auto proof = std::make_unique<MatchProof>();
        proveMatch(up, proof.get());
        EXPECT_EQ(proof->end, ProofEnd::kCutShort);
        EXPECT_EQ(proof->ticksPlayed, c.played);
        EXPECT_EQ(proof->digest, digestAfter(h, c.played));
        EXPECT_EQ(proof->scores[0], proof->last.playeurS[0].score);
        EXPECT_LE(proof->quizCount, static_cast<int>(c.played / 3600));
    }
}

TEST(Proof, TicksPastTheMatchsEndAreNotPlayed) {
    OnlineMatch match = onlineMatchOf("open-arena.replay");
    auto whole = std::make_unique<MatchProof>();
    proveMatch(match.upload(), whole.get());
    ASSERT_EQ(whole->end, ProofEnd::kComplete);
    const std::uint32_t ticks = match.ticks;
    for (int k = 0; k < 600; ++k) {
        match.buttons.push_back(static_cast<std::uint8_t>(k * 37));
        match.buttons.push_back(static_cast<std::uint8_t>(k * 91));
    }
    match.ticks += 600;
    auto longer = std::make_unique<MatchProof>();
    proveMatch(match.upload(), longer.get());
    EXPECT_EQ(longer->end, ProofEnd::kComplete);
    EXPECT_EQ(longer->ticksPlayed, ticks);
    EXPECT_EQ(longer->digest, whole->digest);
}

TEST(Proof, AStartThatDoesNotReadAsOneProvesNothing) {
    const OnlineMatch match = onlineMatchOf("two-players.replay");
    std::vector<std::uint8_t> hello = match.start;
    hello[0] = static_cast<std::uint8_t>(PacketKind::kHello);
    std::vector<std::uint8_t> noise(match.start.size());
    for (std::size_t k = 0; k < noise.size(); ++k) {
        noise[k] = static_cast<std::uint8_t>(k * 131 + 7);
    }
    struct Case {
        const char* what;
        const std::uint8_t* start;
        std::size_t size;
    };
    const Case cases[] = {
        {"no start", nullptr, 0},
        {"a start of no bytes", match.start.data(), 0},
        {"a start cut short", match.start.data(), match.start.size() - 1},
        {"a start of one byte", match.start.data(), 1},
        {"another packet's kind", hello.data(), hello.size()},
        {"noise", noise.data(), noise.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UploadedMatch up = match.upload();
        up.start = c.start;
        up.startSize = c.size;
        auto proof = std::make_unique<MatchProof>();
        proveMatch(up, proof.get());
        EXPECT_EQ(proof->end, ProofEnd::kNoStart);
        EXPECT_EQ(proof->ticksPlayed, 0u);
        EXPECT_EQ(proof->quizCount, 0);
    }
    // Ticks said to be held with no buttons behind them are none.
    UploadedMatch up = match.upload();
    up.buttons = nullptr;
    auto proof = std::make_unique<MatchProof>();
    proveMatch(up, proof.get());
    EXPECT_EQ(proof->end, ProofEnd::kCutShort);
    EXPECT_EQ(proof->ticksPlayed, 0u);
}

TEST(Proof, ProvingAllocatesNothing) {
    const OnlineMatch match = onlineMatchOf("two-players.replay");
    auto proof = std::make_unique<MatchProof>();
    const UploadedMatch up = match.upload();
    EXPECT_EQ(allocationsDuring([&] { proveMatch(up, proof.get()); }), 0);
    EXPECT_EQ(proof->end, ProofEnd::kComplete);
}

// A match with four questions whose answers are pressed at known ticks.
struct QuizMatch {
    std::vector<std::uint8_t> start;
    std::vector<std::uint8_t> buttons;
};

QuizMatch quizMatch(const int rights[kQuizzesPerMatch]) {
    MatchSetup setup = emptySetup(2, 12345, kQuizzesPerMatch);
    for (int k = 0; k < kQuizzesPerMatch; ++k) {
        Question& q = setup.questions[k];
        q = Question{};
        std::snprintf(q.str, sizeof q.str, "%-33s", ("question " + std::to_string(k + 1)).c_str());
        std::snprintf(q.rep1, sizeof q.rep1, "%-6s", "oui");
        std::snprintf(q.rep2, sizeof q.rep2, "%-6s", "non");
        q.goodrep = rights[k];
        setup.questionHeld[k] = 1;
    }
    Packet p{};
    p.kind = PacketKind::kStart;
    p.start = startFromSetup(setup, 5, 2);
    QuizMatch out;
    out.start.resize(kPacketMax);
    out.start.resize(writePacket(p, out.start.data()));
    out.buttons.assign(2 * 5 * 60 * 60 * 2, 0);  // ten minutes of nothing pressed
    return out;
}

TEST(Proof, EachQuestionsAnswersAreReadWithTheirTime) {
    const int rights[kQuizzesPerMatch] = {1, 2, 1, 2};
    QuizMatch match = quizMatch(rights);
    // Presses a button during ticks [from, from + 2) of player p: the
    // answer comes with tick from + 1, counted from 1.
    const auto press = [&](std::uint32_t from, int p, Button b) {
        match.buttons[2 * from + p] = b;
        match.buttons[2 * (from + 1) + p] = b;
    };
    // The first question comes up with the 3600th tick: 3600 ticks played.
    press(3600 + 29, 0, kButtonStrike);  // right, in half a second
    press(3600 + 89, 1, kButtonThrow);   // wrong, in a second and a half
    // The second, a minute of play and its quiz later: player 1 alone
    // answers, then the countdown runs out.
    const UploadedMatch probe{
        match.start.data(), match.start.size(), match.buttons.data(), 3600 + 90, false, 0};
    auto first = std::make_unique<MatchProof>();
    proveMatch(probe, first.get());
    ASSERT_EQ(first->quizCount, 1);
    const std::uint32_t resumed = 3600 + 90 + 120;  // both answered, then the reveal
    const std::uint32_t second = resumed + 3600;
    press(second + 600 - 60, 1, kButtonThrow);  // right, with a second left
    const UploadedMatch up{match.start.data(),
                           match.start.size(),
                           match.buttons.data(),
                           static_cast<std::uint32_t>(match.buttons.size() / 2),
                           false,
                           0};
    auto proof = std::make_unique<MatchProof>();
    proveMatch(up, proof.get());
    EXPECT_EQ(proof->end, ProofEnd::kComplete);
    ASSERT_EQ(proof->quizCount, kQuizzesPerMatch);
    struct Want {
        std::uint32_t shownAt;
        QuizAnswer answers[2];
    };
    const Want wants[] = {
        {3600, {{1, true, 30}, {2, false, 90}}},
        {second, {{0, false, 0}, {2, true, 541}}},
    };
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const AskedQuestion& q = proof->quizzes[k];
        EXPECT_EQ(q.shownAt, wants[k].shownAt);
        EXPECT_EQ(q.question.goodrep, rights[k]);
        EXPECT_EQ(std::string(q.question.str, 10), "question " + std::to_string(k + 1));
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(q.answers[p].answer, wants[k].answers[p].answer) << p;
            EXPECT_EQ(q.answers[p].right, wants[k].answers[p].right) << p;
            EXPECT_EQ(q.answers[p].ticks, wants[k].answers[p].ticks) << p;
        }
    }
    EXPECT_EQ(answerTenths(proof->quizzes[0].answers[0]), 5);
    EXPECT_EQ(answerTenths(proof->quizzes[0].answers[1]), 15);
    // Nobody answers the last two: each is shown, unanswered and wrong.
    for (int k = 2; k < kQuizzesPerMatch; ++k) {
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(proof->quizzes[k].answers[p].answer, 0);
            EXPECT_FALSE(proof->quizzes[k].answers[p].right);
        }
    }
}

}  // namespace
