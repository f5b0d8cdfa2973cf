// A replay is a file a player may be handed by someone else. Reads the input
// as it is, then with its last four bytes replaced by the checksum of the
// rest, so the fuzzer gets past the checksum to the header, the level and the
// events. A replay the reader accepts is then played, when it is short, the
// way the headless replay plays it.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "replay/replay.h"
#include "replay/replay_run.h"

namespace {

// Playing is the match's own step, whose ticks cost far more than reading:
// two seconds' worth reach every kind of event and keep the fuzzer fast.
constexpr std::uint32_t kLongestPlayed = 120;

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

void play(const Replay& replay) {
    static ReplayRun run;
    run = ReplayRun{};
    startReplayRun(&run, &replay);
    std::uint32_t steps = 0;
    while (replayStep(&run)) {
        // Each step runs one tick, and the reader counted them.
        check(++steps <= replay.endTick);
    }
    check(run.ticks == replay.endTick);
}

// The game says in one line on the console why it refuses a replay.
void describe(ReplayVerdict verdict, const Replay& replay) {
    char line[512];
    describeVerdict(verdict, &replay, "/tmp/last-match.replay", line, sizeof line);
    for (const char* c = line; *c != '\0'; ++c) {
        check(static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7f);
    }
}

void read(const std::uint8_t* bytes, std::size_t size) {
    Replay replay;
    const ReplayVerdict verdict = readReplay(bytes, size, &replay);
    describe(verdict, replay);
    if (verdict == ReplayVerdict::kOk && replay.endTick <= kLongestPlayed) {
        play(replay);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= kReplayMax) {
        return 0;  // loadReplay refuses these before reading them
    }
    read(data, size);
    if (size < 4) {
        return 0;
    }
    // The same with the checksum the recorder would have written, in a block
    // of its own size so that ASan sees any read past its end.
    std::vector<std::uint8_t> sealed(data, data + size);
    const std::uint32_t sum = replayChecksum(data, size - 4);
    for (std::size_t k = 0; k < 4; ++k) {
        sealed[size - 4 + k] = static_cast<std::uint8_t>(sum >> (8 * k));
    }
    read(sealed.data(), size);
    return 0;
}
