#pragma once
// A match recorded as its inputs, so it can be played again in the window or
// headless: the level as it was read, the player count, the quiz deck and the
// questions the match asked, every tick's input whenever it changes, and how
// the match ended with a digest of its final state. The step does the rest.
//
// The file: "BRVR", the format, the rules version, the game version that
// recorded it, the player count, the match seed and question count of the
// quiz deck, the level's name and records, the match's questions, then the
// events (replay/codec.h) up to the end event, then a 32-bit checksum of all
// that.

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/input.h"
#include "sim/records.h"
#include "sim/setup.h"

constexpr int kReplayFormat = 2;
// Goes up whenever a rule of the match changes, so a replay recorded under the
// old rules is refused rather than played to another end.
constexpr int kRulesVersion = 2;
// Room for a five-minute match whose inputs change on every tick.
constexpr std::size_t kReplayMax = 256 * 1024;
constexpr std::size_t kLevelNameMax = 255;
// The longest match a replay holds, pauses and interludes included: three
// hours. A longer one is not saved.
constexpr std::uint32_t kReplayTicksMax = 3 * 60 * 60 * 60;

enum class MatchEnd : std::uint8_t { kTimeUp = 0, kLeft = 1, kClosed = 2 };

// The match being recorded, or the last one. It lives in static storage, so
// recording allocates nothing.
struct Recording {
    std::uint8_t bytes[kReplayMax];
    std::size_t size;
    std::uint32_t lastTick;  // tick of the last event written
    std::uint32_t ticks;     // ticks run so far
    TickInput last;          // the input as last written
    bool overflow;           // ran out of room or time: the match cannot be saved
    bool finished;
};
Recording* matchRecording();

// Starts recording the match `setup` describes, on the level file `level`
// (its name, kept for the player to read).
void recordStart(Recording* r, const MatchSetup& setup, const char* level);
// Right before each step, with the input it is given.
void recordTick(Recording* r, TickInput in);
void recordEnd(Recording* r, MatchEnd end, const ma* m);

// Writes a finished recording to `path` in one piece (platform/files.h).
// False, with nothing half written, on any failure.
bool saveRecording(const Recording* r, const char* path);

// Where the last match is kept: $XDG_STATE_HOME/brevalis/last-match.replay,
// or ~/.local/state/brevalis/...; empty when neither place is known.
std::string lastMatchPath();

// ---- reading ----

enum class ReplayVerdict { kOk, kUnreadable, kOtherVersion, kDamaged };

// A replay checked from end to end; its pointers point into the bytes read.
struct Replay {
    char gameVersion[32];
    char level[kLevelNameMax + 1];
    MatchSetup setup;            // what the match started from
    const std::uint8_t* events;  // up to and with the end event
    std::size_t eventBytes;
    std::uint32_t endTick;
    MatchEnd end;
    std::uint64_t digest;  // of the final state, as recorded
};

// The checksum a replay file ends with, over the `n` bytes before it.
std::uint32_t replayChecksum(const std::uint8_t* bytes, std::size_t n);

// Checks and reads a replay held in `bytes` (which must outlive `out`).
ReplayVerdict readReplay(const std::uint8_t* bytes, std::size_t size, Replay* out);

// Reads the file at `path` into `buffer` (kReplayMax bytes), then as readReplay.
ReplayVerdict loadReplay(const char* path, std::uint8_t* buffer, Replay* out);

// One line saying why a replay cannot be played.
void describeVerdict(ReplayVerdict verdict, const Replay* replay, const char* path, char* line,
                     std::size_t size);
