#pragma once
// A match recorded as its inputs, so it can be played again in the window or
// headless: the level as it was read, the player count, the quiz deck, both
// control sets whenever they change, every counted second, each quiz's answers
// with the right answer's number, the pauses, and how the match ended with a
// digest of its final state.
//
// The file: "BRVR", the format, the rules version, the game version that
// recorded it, the player count, the match seed and question count of the quiz
// deck, the level's name and records, then
// the events, each a varint (ticks since the previous event << 3 | kind) and
// its payload, up to the end event, then a 32-bit checksum of all that.

#include <cstddef>
#include <cstdint>

#include "platform/clock.h"
#include "screens/quiz.h"
#include "sim/records.h"

constexpr int kReplayFormat = 1;
// Goes up whenever a rule of the match changes, so a replay recorded under the
// old rules is refused rather than played to another end.
constexpr int kRulesVersion = 1;
// Room for a five-minute match whose controls change on every tick.
constexpr std::size_t kReplayMax = 256 * 1024;
constexpr std::size_t kLevelNameMax = 255;

enum class MatchEnd : std::uint8_t { kTimeUp = 0, kLeft = 1, kClosed = 2 };

// The match being recorded, or the last one. It lives in static storage, so
// recording allocates nothing.
struct Recording {
    std::uint8_t bytes[kReplayMax];
    std::size_t size;
    std::uint32_t lastTick;  // tick of the last event written
    std::uint32_t ticks;     // ticks run so far
    int flags;               // the control sets as last written
    bool ia;                 // the computer drives the gamepad set
    bool overflow;           // ran out of room: the match cannot be saved
    bool finished;
};
Recording* matchRecording();

// After the level is read and the quiz deck dealt.
void recordStart(Recording* r, const ma* m, const char* level, int nbplay);
// Right before each tick's update: the control sets, when they changed.
void recordTick(Recording* r, const ma* m);
void recordSecond(Recording* r);
void recordQuiz(Recording* r, const QuizOutcome& quiz);
void recordPause(Recording* r, Millis length);
void recordEnd(Recording* r, MatchEnd end, const ma* m);

// Writes a finished recording to `path` by way of a temporary file beside it,
// creating the directories up to it. False, with nothing half written, on
// any failure.
bool saveRecording(const Recording* r, const char* path);

// Where the last match is kept: $XDG_STATE_HOME/brevalis/last-match.replay,
// or ~/.local/state/brevalis/...; null when neither place is known.
const char* lastMatchPath();

// ---- reading ----

enum class ReplayVerdict { kOk, kUnreadable, kOtherVersion, kDamaged };

// A replay checked from end to end; its pointers point into the bytes read.
struct Replay {
    char gameVersion[32];
    char level[kLevelNameMax + 1];
    int nbplay;
    std::uint64_t seed;                // the match seed the quiz deck was dealt from
    long questionCount;                // and the records of the question file it was dealt over
    const std::uint8_t* levelRecords;  // (type, cell) pairs, signed varints
    int levelCount;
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
