/*
 * Opens a recorded match and, for a headless run, simulates it to the end and compares its digest
 * with the recorded one. Both functions use the static storage below, so a second openReplay
 * overwrites the record the first one returned.
 */
#include "app/replay_cli.h"

#include <cinttypes>
#include <cstdio>

#include "replay/replay_run.h"
#include "sim/digest.h"

namespace {
std::uint8_t replayBytes[kReplayMax];
Replay replay;
ReplayRun run;
}  // namespace

const Replay* openReplay(const char* path) {
    const ReplayVerdict verdict = loadReplay(path, replayBytes, &replay);
    if (verdict == ReplayVerdict::kOk) {
        return &replay;
    }
    char line[512];
    describeVerdict(verdict, &replay, path, line, sizeof line);
    std::puts(line);
    return nullptr;
}

int replayHeadless(const char* path) {
    const Replay* opened = openReplay(path);
    if (opened == nullptr) {
        return 2;
    }
    runReplayToEnd(&run, opened);
    const std::uint64_t digest = matchDigest(&run.m);
    std::printf("Joueur 0: %d points\n", run.m.playeurS[0].score);
    std::printf("Joueur 1: %d points\n", run.m.playeurS[1].score);
    std::printf("Temps: %d min %d s\n", run.m.timeS[1], run.m.timeS[0]);
    std::printf("Empreinte: %016" PRIx64 "\n", digest);
    // Scores and clock are already printed here, so a mismatch still shows them before the exit
    // status of 1.
    if (digest != opened->digest) {
        std::printf("La partie rejouee ne finit pas comme celle enregistree (%016" PRIx64 ")\n",
                    opened->digest);
        return 1;
    }
    return 0;
}
