// Rollback safety: every regression replay and a few random matches give the
// same digest at every tick whether played straight or with a forced
// rollback of 7 ticks at every tick. A step that read anything beyond its
// state and inputs would part the two (sync_leak_test.cpp shows it does).

#include <gtest/gtest.h>

#include <string>

#include "replay/replay_run.h"
#include "sync_check.h"

namespace {

TEST(Sync, RegressionReplaysSurviveARollbackAtEveryTick) {
    static std::uint8_t buffer[kReplayMax];
    static ReplayRun run;
    for (const char* file :
         {"two-players.replay", "against-the-computer.replay", "open-arena.replay"}) {
        const std::string path = std::string(REPLAY_DIR) + "/" + file;
        Replay replay;
        ASSERT_EQ(loadReplay(path.c_str(), buffer, &replay), ReplayVerdict::kOk) << file;
        startReplayRun(&run, &replay);
        const ma start = run.m;
        std::vector<TickInput> inputs;
        while (replayStep(&run)) {
            inputs.push_back(run.input);
        }
        ASSERT_GT(inputs.size(), 18000u) << file;  // a whole match
        EXPECT_EQ(firstRollbackMismatch(start, inputs), -1) << file;
    }
}

TEST(Sync, RandomMatchesSurviveARollbackAtEveryTick) {
    for (const std::uint64_t seed : {1, 2, 3}) {
        const int nbplay = seed == 2 ? 1 : 2;
        EXPECT_EQ(firstRollbackMismatch(syncStart(nbplay), randomTicks(seed, 22000)), -1)
            << "seed " << seed;
    }
}

}  // namespace
