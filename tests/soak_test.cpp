// The soak: whole matches with random input on every control of both
// players, pauses, Escape and window-close requests at random moments, each
// reproducible from its printed seed. Each must allocate nothing while it
// runs and replay to the state it ended in; the sanitizer build adds memory
// errors, undefined behaviour and leaks to what fails it.
//
// SOAK_MATCHES sets how many matches (3 by default), SOAK_SEED the first seed
// (1), SOAK_KEEP a directory where each match's replay is kept.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "alloc_count.h"
#include "platform/quit.h"
#include "platform/settings.h"
#include "questions/shuffle.h"
#include "replay/replay.h"
#include "replay/replay_run.h"
#include "screens/game.h"
#include "sim/deck.h"
#include "sim/digest.h"
#include "whole_match.h"

namespace {

std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

const char* endName(MatchEnd end) {
    switch (end) {
        case MatchEnd::kTimeUp:
            return "time up";
        case MatchEnd::kLeft:
            return "Escape";
        case MatchEnd::kClosed:
            return "window closed";
    }
    return "?";
}

using Soak = WholeMatchTest;

TEST_F(Soak, RandomWholeMatches) {
    const char* const levels[] = {"lv/lv1", "lv/lv2", ""};
    const std::uint64_t first = envNumber("SOAK_SEED", 1);
    const std::uint64_t count = envNumber("SOAK_MATCHES", 3);
    const char* keep = std::getenv("SOAK_KEEP");
    static ReplayRun run;
    for (std::uint64_t seed = first; seed < first + count; ++seed) {
        const char* level = levels[seed % 3];
        const int nbplay = 1 + static_cast<int>(seed / 3 % 2);
        const auto controls = static_cast<ControlLayout>(seed / 6 % 3);
        const RandomInput input = randomInput(seed, 400000, true);
        clearQuitRequest();
        drainEvents();
        shuffleQuestions(seed);  // the match's quiz deck comes from the seed too
        script(input);
        // From the set-up to the end screen; keeping the replay afterwards
        // may allocate.
        const MatchSheets sheets{screen, playeur, item, fond, objet, hud, typo};
        static MatchScreen s;
        const std::int64_t allocations = allocationsDuring([&] {
            startMatchScreen(&s, &sheets, level, nbplay, controls);
            while (matchPass(&s)) {
                waitForTick(&s.pace);
            }
        });
        endMatchScreen(&s);
        EXPECT_EQ(allocations, 0) << "seed " << seed;

        const Recording* rec = matchRecording();
        Replay replay;
        ASSERT_EQ(readReplay(rec->bytes, rec->size, &replay), ReplayVerdict::kOk)
            << "seed " << seed;
        runReplayToEnd(&run, &replay);
        EXPECT_EQ(matchDigest(&run.m), replay.digest) << "seed " << seed;
        std::printf("soak seed %" PRIu64
                    ": level '%s', %d player(s), controls %d, %s after %u "
                    "ticks, %d-%d, replay %zu bytes, digest %016" PRIx64 "\n",
                    seed, level, nbplay, static_cast<int>(controls), endName(replay.end),
                    replay.endTick, run.m.playeurS[0].score, run.m.playeurS[1].score, rec->size,
                    replay.digest);
        std::fflush(stdout);
        if (keep != nullptr) {
            std::ofstream out(
                std::filesystem::path(keep) / ("soak-" + std::to_string(seed) + ".replay"),
                std::ios::binary);
            out.write(reinterpret_cast<const char*>(rec->bytes),
                      static_cast<std::streamsize>(rec->size));
        }
    }
}

}  // namespace
