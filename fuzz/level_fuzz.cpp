// Level files are plain text anyone can write. Reads the input as a level,
// checks that the replay of a match on it starts from the same arena, and
// plays a tick on it for each control pressed.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "questions/match_files.h"
#include "replay/replay.h"
#include "replay/replay_run.h"
#include "sim/digest.h"
#include "sim/update.h"

namespace {

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// control counts the six fighter buttons from up (0) to throw (5).
void pressOnly(ma* m, int control) {
    m->controls[1] = static_cast<std::uint8_t>(1u << control);
    m->controls[0] = static_cast<std::uint8_t>(1u << (control + 3) % 6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static records, set afresh for every input: fresh heap blocks for them
    // would cost the fuzzer a page fault each under ASan's quarantine.
    static ma match;
    static ReplayRun run;
    static MatchSetup setup;
    setup = emptySetup(2, 1, 0);
    ma* m = &match;
    // The level as a file in memory, read as the game reads one.
    static const int fd = memfd_create("level", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) ||
        lseek(fd, 0, SEEK_SET) != 0) {
        return 0;
    }
    readArenaFrom(&setup, fd);
    buildMatch(setup, m);
    check(m->objNbr >= 0 && m->objNbr <= kObjetMax);

    // A recording starts from the arena as read; its replay places the same.
    // recordStart starts a recording afresh.
    static Recording recording;
    recordStart(&recording, setup, "fuzz");
    recordEnd(&recording, MatchEnd::kLeft, m);
    Replay replay;
    check(readReplay(recording.bytes, recording.size, &replay) == ReplayVerdict::kOk);
    run = ReplayRun{};
    runReplayToEnd(&run, &replay);
    check(matchDigest(&run.m) == matchDigest(m));

    for (int control = 0; control < 6; ++control) {
        pressOnly(m, control);
        matchUpdate(m);
    }
    return 0;
}
