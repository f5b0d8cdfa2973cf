// The rollback session: prediction and correction, the stall past the
// prediction window, the checks on the other side's packets, time sync and
// desync detection, all with the toy match.

#include "net/rollback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "alloc_count.h"
#include "toy_match.h"

namespace {

constexpr std::uint32_t kSession = 0x51;

// Two sessions and a wire between them that carries each side's input
// packets `lag` frames late, all in one thread, one frame at a time.
struct Pair {
    Rollback<ToyMatch> side[2];
    std::vector<std::uint8_t> script[2];
    std::vector<Inputs> wire[2];  // wire[p]: from side p, oldest first
    std::vector<std::uint32_t> sentAt[2];
    std::uint32_t frames = 0;
};

void startPair(Pair* pair, int delay, std::uint32_t ticks, std::uint64_t seed) {
    for (int p = 0; p < 2; ++p) {
        rollbackStart(&pair->side[p], ToyMatch{}, toyStep, toyDigest, p, delay, kSession);
        pair->script[p] = playerScript(seed + static_cast<std::uint64_t>(p), ticks + 8);
        pair->wire[p].reserve(4 * ticks);
        pair->sentAt[p].reserve(4 * ticks);
    }
}

// One frame on both sides: deliver what is `lag[p]` frames old, then play.
void pairFrame(Pair* pair, const int lag[2], std::uint32_t ticks) {
    for (int p = 0; p < 2; ++p) {
        Rollback<ToyMatch>* r = &pair->side[p];
        std::vector<Inputs>& in = pair->wire[1 - p];
        std::vector<std::uint32_t>& at = pair->sentAt[1 - p];
        while (!in.empty() && at.front() + static_cast<std::uint32_t>(lag[1 - p]) <= pair->frames) {
            EXPECT_EQ(syncTakeInputs(&r->sync, in.front()), Drop::kNone);
            in.erase(in.begin());
            at.erase(at.begin());
        }
        const std::uint32_t t = r->sync.frame + static_cast<std::uint32_t>(r->sync.delay);
        if (r->sync.frame < ticks) {
            rollbackTick(r, pair->script[p][t]);
        } else {
            rollbackCorrect(r);
        }
        pair->wire[p].push_back(syncOutgoing(&r->sync));
        pair->sentAt[p].push_back(pair->frames);
    }
    ++pair->frames;
}

// The toy match after every tick, played offline with the pair's inputs.
std::vector<std::uint64_t> offlineDigests(const Pair& pair, int delay, std::uint32_t ticks) {
    std::vector<std::uint64_t> digests{toyDigest(&pair.side[0].current)};
    ToyMatch m{};
    for (std::uint32_t t = 0; t < ticks; ++t) {
        TickInput in{};
        for (int p = 0; p < 2; ++p) {
            in.buttons[p] = t < static_cast<std::uint32_t>(delay) ? 0 : pair.script[p][t];
        }
        toyStep(&m, in);
        digests.push_back(toyDigest(&m));
    }
    return digests;
}

TEST(Rollback, InputDelayCoversHalfTheRoundTrip) {
    const std::int64_t rtt[] = {0, 20, 60, 100, 120, 150, 300, 2000};
    const int delay[] = {1, 1, 2, 3, 4, 4, 4, 4};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(inputDelayFor(rtt[k]), delay[k]) << rtt[k] << " ms";
    }
}

// Each side's input reaches the other five frames late: every change of it
// is first mispredicted, then corrected. Every confirmed state on both sides
// must be the offline one, the moment it is confirmed and after.
TEST(Rollback, ConfirmedStatesAreTheOfflineOnesWhateverTheCorrections) {
    constexpr std::uint32_t kTicks = 1200;
    static Pair pair;
    pair = Pair{};
    startPair(&pair, 2, kTicks, 11);
    const std::vector<std::uint64_t> offline = offlineDigests(pair, 2, kTicks);
    const int lag[2] = {5, 3};
    std::uint32_t checked[2] = {0, 0};
    while (rollbackConfirmed(&pair.side[0]) < kTicks || rollbackConfirmed(&pair.side[1]) < kTicks) {
        ASSERT_LT(pair.frames, 2 * kTicks);
        pairFrame(&pair, lag, kTicks);
        for (int p = 0; p < 2; ++p) {
            const std::uint32_t confirmed = rollbackConfirmed(&pair.side[p]);
            ASSERT_GE(confirmed, checked[p]);
            for (std::uint32_t t = checked[p] + 1; t <= confirmed; ++t) {
                const ToyMatch* state = rollbackStateAt(&pair.side[p], t);
                ASSERT_NE(state, nullptr) << "tick " << t;
                ASSERT_EQ(toyDigest(state), offline[t]) << "side " << p << " tick " << t;
            }
            checked[p] = confirmed;
        }
    }
    for (int p = 0; p < 2; ++p) {
        const RollbackStats& s = pair.side[p].sync.stats;
        EXPECT_GT(s.rollbacks, 10u);  // the lag made it correct, often
        EXPECT_LE(s.longest, kPredictMax);
        EXPECT_EQ(pair.side[p].sync.desyncTick, kNoTick);
    }
}

TEST(Rollback, WaitsPastEightPredictedTicksThenCatchesUp) {
    Rollback<ToyMatch> r;
    rollbackStart(&r, ToyMatch{}, toyStep, toyDigest, 0, 1, kSession);
    for (std::uint32_t f = 0; f < kPredictMax; ++f) {
        ASSERT_EQ(rollbackTick(&r, 3), TickResult::kPlayed) << f;
    }
    EXPECT_EQ(rollbackTick(&r, 3), TickResult::kStalled);
    EXPECT_EQ(rollbackTick(&r, 3), TickResult::kStalled);
    EXPECT_EQ(r.sync.frame, kPredictMax);
    EXPECT_EQ(r.sync.stats.stalls, 2u);

    // The other side's first three ticks arrive, the third unlike the
    // prediction (the second held): one more tick may play, and the
    // correction replays from the third.
    Inputs in{kSession, 0, 3, {0, 0, 9}, 0, 2, 0};
    ASSERT_EQ(syncTakeInputs(&r.sync, in), Drop::kNone);
    EXPECT_EQ(r.sync.rollbackFrom, 2u);
    EXPECT_EQ(rollbackConfirmed(&r), 2u);  // the third is wrong until corrected
    EXPECT_EQ(rollbackTick(&r, 3), TickResult::kPlayed);
    EXPECT_EQ(r.sync.stats.rollbacks, 1u);
    EXPECT_EQ(r.sync.stats.rolledTicks, kPredictMax - 2);
    EXPECT_EQ(rollbackConfirmed(&r), 3u);
    // Now predicted from the 9 held: a matching arrival corrects nothing.
    Inputs more{kSession, 3, 3, {9, 9, 9}, 0, 5, 0};
    ASSERT_EQ(syncTakeInputs(&r.sync, more), Drop::kNone);
    EXPECT_EQ(r.sync.rollbackFrom, kNoTick);
}

// A packet the session cannot hold is dropped whole: nothing in the session
// changes.
TEST(Rollback, PacketsOutsideTheSessionsWindowChangeNothing) {
    Rollback<ToyMatch> r;
    rollbackStart(&r, ToyMatch{}, toyStep, toyDigest, 1, 2, kSession);
    for (int f = 0; f < 5; ++f) {
        rollbackTick(&r, 1);
    }
    ASSERT_EQ(syncTakeInputs(&r.sync, Inputs{kSession, 0, 4, {1, 2, 3, 4}, 3, 3, 0}), Drop::kNone);
    struct Case {
        const char* what;
        Inputs in;
        Drop expected;
    };
    const Case cases[] = {
        {"another session", {kSession + 1, 4, 1, {5}, 0, 4, 0}, Drop::kSession},
        {"an ack of inputs never sent", {kSession, 4, 1, {5}, 8, 4, 0}, Drop::kTick},
        {"a gap before its first input", {kSession, 5, 1, {5}, 0, 5, 0}, Drop::kTick},
        {"inputs past the sender's tick", {kSession, 4, 1, {5}, 0, 0, 0}, Drop::kTick},
        {"inputs far past ours", {kSession, 4, 40, {}, 0, 42, 0}, Drop::kTick},
        {"a received input changed", {kSession, 2, 3, {3, 7, 5}, 0, 4, 0}, Drop::kValue},
    };
    for (const Case& c : cases) {
        InputSync before;
        std::memcpy(&before, &r.sync, sizeof before);
        EXPECT_EQ(syncTakeInputs(&r.sync, c.in), c.expected) << c.what;
        EXPECT_EQ(std::memcmp(&before, &r.sync, sizeof before), 0) << c.what;
    }
    // A stale duplicate is no fault: it is taken for its ack alone.
    EXPECT_EQ(syncTakeInputs(&r.sync, Inputs{kSession, 0, 2, {1, 2}, 5, 2, 0}), Drop::kNone);
    EXPECT_EQ(r.sync.remoteAcked, 5u);
    EXPECT_EQ(r.sync.remoteCount, 4u);
}

// Side 0 starts 12 frames before side 1 over a wire of no delay: it gives
// back one tick a second until it leads by two ticks at most, and no more.
TEST(Rollback, TimeSyncGivesBackATickASecondUntilLevel) {
    constexpr std::uint32_t kTicks = 60 * 20;
    static Pair pair;
    pair = Pair{};
    startPair(&pair, 2, kTicks, 5);
    const int lag[2] = {0, 0};
    std::vector<std::uint32_t> gaveBackAt;
    // Side 0 alone: the other side's frames are not played yet.
    for (int f = 0; f < 6; ++f) {
        rollbackTick(&pair.side[0], pair.script[0][static_cast<std::size_t>(f) + 2]);
        pair.wire[0].push_back(syncOutgoing(&pair.side[0].sync));
        pair.sentAt[0].push_back(0);
    }
    std::uint32_t lastGiven = 0;
    while (pair.frames < kTicks) {
        pairFrame(&pair, lag, kTicks);
        const std::uint32_t given = pair.side[0].sync.stats.givenBack;
        if (given != lastGiven) {
            gaveBackAt.push_back(pair.frames);
            lastGiven = given;
        }
        EXPECT_EQ(pair.side[1].sync.stats.givenBack, 0u);
    }
    ASSERT_GE(gaveBackAt.size(), 2u);
    for (std::size_t k = 1; k < gaveBackAt.size(); ++k) {
        EXPECT_GE(gaveBackAt[k] - gaveBackAt[k - 1], 60u);
    }
    const std::int64_t lead = static_cast<std::int64_t>(pair.side[0].sync.frame) -
                              static_cast<std::int64_t>(pair.side[1].sync.frame);
    EXPECT_LE(lead, 2);
    EXPECT_GE(lead, 0);
    EXPECT_EQ(pair.side[0].sync.stats.stalls, 0u);
}

// A step that reads something outside its inputs on one side only: both
// sides name the first digest tick after the fault.
std::uint32_t faultAt = 0;
void faultyStep(ToyMatch* m, TickInput in) {
    toyStep(m, in);
    if (m->ticks == faultAt) {
        m->x[0] += 1;
    }
}

TEST(Rollback, DigestReportsNameTheFirstTickThatDiffers) {
    constexpr std::uint32_t kTicks = 400;
    static Pair pair;
    pair = Pair{};
    startPair(&pair, 2, kTicks, 3);
    faultAt = 100;
    pair.side[1].step = faultyStep;
    const int lag[2] = {2, 2};
    while (pair.frames < kTicks + 20) {
        pairFrame(&pair, lag, kTicks);
        for (int p = 0; p < 2; ++p) {
            Digest d;
            while (syncOutgoingDigest(&pair.side[p].sync, &d)) {
                EXPECT_EQ(syncTakeDigest(&pair.side[1 - p].sync, d), Drop::kNone);
            }
        }
    }
    EXPECT_EQ(pair.side[0].sync.desyncTick, 120u);
    EXPECT_EQ(pair.side[1].sync.desyncTick, 120u);
    // Reports the session cannot use are dropped.
    InputSync* s = &pair.side[0].sync;
    EXPECT_EQ(syncTakeDigest(s, Digest{kSession + 1, 30, 0}), Drop::kSession);
    EXPECT_EQ(syncTakeDigest(s, Digest{kSession, 31, 0}), Drop::kValue);
    EXPECT_EQ(syncTakeDigest(s, Digest{kSession, 0, 0}), Drop::kValue);
    EXPECT_EQ(syncTakeDigest(s, Digest{kSession, 900, 0}), Drop::kTick);
}

// The wire's buffers are reserved beforehand: what allocates is the session.
TEST(Rollback, AMatchOfCorrectionsAllocatesNothing) {
    constexpr std::uint32_t kTicks = 600;
    static Pair pair;
    pair = Pair{};
    startPair(&pair, 1, kTicks, 8);
    const int lag[2] = {4, 6};
    const std::int64_t allocations = allocationsDuring([&] {
        while (pair.frames < kTicks) {
            pairFrame(&pair, lag, kTicks);
        }
    });
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(pair.side[0].sync.stats.rollbacks, 10u);
}

}  // namespace
