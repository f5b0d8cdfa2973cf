/*
 * Writes a match into a fixed buffer while it runs, and checks and reads such a buffer back. On
 * the way out, recordStart lays down the header, recordTick adds an event when the buttons change,
 * and recordEnd closes with the digest and checksum; saveRecording refuses a recording that has
 * not got that far. On the way in, loadReplay fills the caller's buffer and readReplay takes the
 * fields in the order recordStart wrote them, so the two sides have to change together.
 */
#include "replay/replay.h"

#include <cstdio>
#include <cstring>

#include "platform/bytes.h"
#include "platform/files.h"
#include "sim/digest.h"

#ifndef BREVALIS_VERSION
#define BREVALIS_VERSION "?"
#endif

namespace {

constexpr std::uint8_t kMagic[4] = {'B', 'R', 'V', 'R'};

// Limits a well-formed replay keeps to.
constexpr int kTypeMin = -9999, kTypeMax = 99999;  // what five characters can hold
constexpr int kCellMin = -9, kCellMax = 99;        // and two

Recording recording;

// ---- writing ----

ByteWriter writerFor(Recording* r) {
    // Room is kept for the checksum, and one byte spare.
    return ByteWriter{r->bytes, kReplayMax - 5, r->size, r->overflow};
}

// The writer works on its own copies of size and overflow; until they are copied back, the next
// writer would start at the old size and overwrite what was just written.
void keep(Recording* r, const ByteWriter& w) {
    r->size = w.size;
    r->overflow = w.overflow;
}

void putEvent(ByteWriter* w, Recording* r, EventKind kind) {
    // Six ticks after the last event, an input change is written as 6 << 3 | 0 = 48 and the end as
    // 49.
    w->varint(((r->ticks - r->lastTick) << kKindBits) | kind);
    r->lastTick = r->ticks;
}

// A question as the file holds it: the texts at their fixed widths and the
// right answer's digit.
void putQuestion(ByteWriter* w, const Question& q) {
    w->put(q.str, kQuestionChars);
    // The field is a single character, so a number outside 0 to 9 is stored as '0', which
    // readQuestions accepts.
    w->byte(static_cast<std::uint32_t>('0' + (q.goodrep >= 0 && q.goodrep <= 9 ? q.goodrep : 0)));
    w->put(q.rep1, kAnswerChars);
    w->put(q.rep2, kAnswerChars);
}

void putLevel(ByteWriter* w, const MatchSetup& setup) {
    ArenaRecord records[kArenaRecordMax];
    const int count = arenaRecords(setup, records);
    w->varint(static_cast<std::uint32_t>(count));
    for (int k = 0; k < count; ++k) {
        w->zigzag(records[k].type);
        w->zigzag(records[k].cell);
    }
}

// ---- reading ----

// The version as the console may show it: it comes from the file, so a
// control byte (a line break, a terminal escape) or a byte of another
// encoding shows as '?' and the refusal stays one plain line.
void printableCopy(const char* text, char* out) {
    for (; *text != '\0'; ++text, ++out) {
        const auto c = static_cast<unsigned char>(*text);
        *out = c >= 0x20 && c < 0x7f ? *text : '?';
    }
    *out = '\0';
}

bool readLevelRecords(ByteReader* in, int count, MatchSetup* setup) {
    for (int k = 0; k < count; ++k) {
        const int type = in->zigzag();
        const int cell = in->zigzag();
        // A reader gone bad yields 0, which lies within both ranges, so bad has to be tested too
        // before the record enters the setup.
        if (in->bad || type < kTypeMin || type > kTypeMax || cell < kCellMin || cell > kCellMax) {
            return false;
        }
        addArenaRecord(setup, type, cell);
    }
    return true;
}

bool readQuestions(ByteReader* in, MatchSetup* out) {
    for (int k = 0; k < kQuizzesPerMatch; ++k) {
        const std::uint32_t held = in->byte();
        Question* q = &out->questions[k];
        *q = Question{};
        out->questionHeld[k] = held == 1 ? 1 : 0;
        if (held > 1) {
            return false;
        }
        if (held == 0) {
            continue;
        }
        in->take(q->str, kQuestionChars);
        const std::uint32_t digit = in->byte();
        in->take(q->rep1, kAnswerChars);
        in->take(q->rep2, kAnswerChars);
        if (in->bad || digit < '0' || digit > '9') {
            return false;
        }
        q->goodrep = static_cast<int>(digit - '0');
    }
    return !in->bad;
}

// Walks the events once, checking each against the limits of a real match.
bool eventsValid(ByteReader* in, Replay* out) {
    std::uint32_t tick = 0;
    for (;;) {
        const std::uint32_t head = in->varint();
        const std::uint32_t delta = head >> kKindBits;
        // tick never passes kReplayTicksMax, so the subtraction cannot wrap: at tick 647990 a
        // delta of 10 is accepted and 11 refused.
        if (in->bad || delta > kReplayTicksMax - tick) {
            return false;
        }
        tick += delta;
        switch (head & ((1u << kKindBits) - 1)) {
            case kEventInput:
                in->byte();
                in->byte();
                break;
            case kEventEnd: {
                const std::uint32_t end = in->byte();
                out->digest = in->little(8);
                out->end = static_cast<MatchEnd>(end);
                out->endTick = tick;
                // Only 0 to 2 are MatchEnd values; another byte is refused here, after the cast.
                // Bytes left over behind this event are for readReplay to notice.
                return !in->bad && end <= 2;
            }
            default:
                return false;
        }
        if (in->bad) {
            return false;
        }
    }
}

// Needs at least four bytes, low byte first: 78 56 34 12 in hex gives 0x12345678. The top byte is
// made unsigned before its shift, since 0x80 or more shifted by 24 as an int would reach the sign
// bit.
std::uint32_t storedChecksum(const std::uint8_t* bytes, std::size_t size) {
    return static_cast<std::uint32_t>(bytes[size - 4] | bytes[size - 3] << 8 |
                                      bytes[size - 2] << 16) |
           static_cast<std::uint32_t>(bytes[size - 1]) << 24;
}

}  // namespace

std::uint32_t replayChecksum(const std::uint8_t* bytes, std::size_t n) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (std::size_t k = 0; k < n; ++k) {
        h = (h ^ bytes[k]) * 16777619u;
    }
    return h;
}

Recording* matchRecording() {
    return &recording;
}

void recordStart(Recording* r, const MatchSetup& setup, const char* level) {
    r->size = 0;
    r->lastTick = 0;
    r->ticks = 0;
    // Playback starts from the same empty input, so a match that opens with no button down needs
    // no event at tick 0.
    r->last = TickInput{};
    r->overflow = false;
    r->finished = false;
    ByteWriter w = writerFor(r);
    w.put(kMagic, sizeof kMagic);
    w.byte(kReplayFormat);
    w.byte(kRulesVersion);
    w.string(BREVALIS_VERSION);
    w.byte(setup.players == 1 ? 1 : 2);
    w.little(setup.seed, 8);
    w.varint(static_cast<std::uint32_t>(setup.questionCount < 0 ? 0 : setup.questionCount));
    w.string(level);
    putLevel(&w, setup);
    for (int k = 0; k < kQuizzesPerMatch; ++k) {
        w.byte(setup.questionHeld[k] != 0 ? 1 : 0);
        if (setup.questionHeld[k] != 0) {
            putQuestion(&w, setup.questions[k]);
        }
    }
    keep(r, w);
}

void recordTick(Recording* r, TickInput in) {
    if (in.buttons[0] != r->last.buttons[0] || in.buttons[1] != r->last.buttons[1]) {
        ByteWriter w = writerFor(r);
        // Written before ticks goes up, so the event carries the number of steps already run:
        // buttons first pressed for the sixth step are stamped 5, and playback applies them before
        // that step.
        putEvent(&w, r, kEventInput);
        w.byte(in.buttons[0]);
        w.byte(in.buttons[1]);
        keep(r, w);
        r->last = in;
    }
    // A match of exactly kReplayTicksMax steps still fits; one more sets overflow, which later
    // writers carry on until recordStart clears it.
    if (++r->ticks > kReplayTicksMax) {
        r->overflow = true;
    }
}

void recordEnd(Recording* r, MatchEnd end, const ma* m) {
    ByteWriter w = writerFor(r);
    putEvent(&w, r, kEventEnd);
    w.byte(static_cast<std::uint32_t>(end));
    w.little(matchDigest(m), 8);
    keep(r, w);
    if (!r->overflow) {
        // Taken after keep(), so the sum covers the end event. Its four bytes go into the room
        // writerFor held back, low byte first as storedChecksum reads them.
        const std::uint32_t sum = replayChecksum(r->bytes, r->size);
        for (int k = 0; k < 4; ++k) {
            r->bytes[r->size++] = static_cast<std::uint8_t>(sum >> (8 * k));
        }
    }
    r->finished = true;
}

bool saveRecording(const Recording* r, const char* path) {
    if (!r->finished || r->overflow || path == nullptr || path[0] == '\0') {
        return false;
    }
    return writeAtomically(path, r->bytes, r->size);
}

std::string lastMatchPath() {
    return xdgPathFromEnv("XDG_STATE_HOME", ".local/state", "brevalis/last-match.replay");
}

ReplayVerdict readReplay(const std::uint8_t* bytes, std::size_t size, Replay* out) {
    *out = Replay{};
    if (size < sizeof kMagic + 2 || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        return ReplayVerdict::kDamaged;
    }
    ByteReader in{bytes + sizeof kMagic, bytes + size, false};
    const std::uint32_t format = in.byte();
    const std::uint32_t rules = in.byte();
    in.string(out->gameVersion, sizeof out->gameVersion);
    // Tested before the checksum, so a replay of another format or other rules is reported as
    // such, with its game version. If that version string could not be read, the replay counts as
    // damaged instead.
    if (format != kReplayFormat || rules != kRulesVersion) {
        return in.bad ? ReplayVerdict::kDamaged : ReplayVerdict::kOtherVersion;
    }
    if (size < 4 || replayChecksum(bytes, size - 4) != storedChecksum(bytes, size)) {
        return ReplayVerdict::kDamaged;
    }
    // Moves the limit in front of the four checksum bytes: the end event has to finish exactly
    // there for the last test below to pass.
    in.end = bytes + size - 4;
    const std::uint32_t players = in.byte();
    const std::uint64_t seed = in.little(8);
    const std::uint32_t deckSize = in.varint();
    in.string(out->level, sizeof out->level);
    const std::uint32_t count = in.varint();
    // count is limited while still unsigned, so a huge value cannot turn negative in the cast to
    // int below.
    if (in.bad || (players != 1 && players != 2) || count > kArenaRecordMax) {
        return ReplayVerdict::kDamaged;
    }
    out->setup = emptySetup(static_cast<int>(players), seed, static_cast<long>(deckSize));
    if (!readLevelRecords(&in, static_cast<int>(count), &out->setup) ||
        !readQuestions(&in, &out->setup)) {
        return ReplayVerdict::kDamaged;
    }
    out->events = in.at;
    if (!eventsValid(&in, out) || in.at != in.end) {
        return ReplayVerdict::kDamaged;
    }
    out->eventBytes = static_cast<std::size_t>(in.at - out->events);
    return ReplayVerdict::kOk;
}

ReplayVerdict loadReplay(const char* path, std::uint8_t* buffer, Replay* out) {
    *out = Replay{};
    const int fd = openToRead(path);
    if (fd < 0) {
        return ReplayVerdict::kUnreadable;
    }
    // One byte more than the largest replay tells a file that is too long.
    const long read = readAtMost(fd, buffer, kReplayMax);
    closeRead(fd);
    if (read < 0) {
        return ReplayVerdict::kUnreadable;
    }
    const auto got = static_cast<std::size_t>(read);
    // The longest recording is kReplayMax - 5 bytes plus the 4-byte checksum, 262143 in all, so a
    // buffer filled to 262144 holds something else.
    if (got == kReplayMax) {
        return ReplayVerdict::kDamaged;  // no recording is that long
    }
    return readReplay(buffer, got, out);
}

void describeVerdict(ReplayVerdict verdict, const Replay* replay, const char* path, char* line,
                     std::size_t size) {
    switch (verdict) {
        case ReplayVerdict::kOk:
            std::snprintf(line, size, "Partie enregistree: %s", path);
            break;
        case ReplayVerdict::kUnreadable:
            std::snprintf(line, size, "Partie enregistree introuvable: %s", path);
            break;
        case ReplayVerdict::kOtherVersion: {
            // printableCopy writes one byte for each byte it reads, closing NUL included, so a
            // buffer of the same size is enough.
            char version[sizeof replay->gameVersion];
            printableCopy(replay->gameVersion, version);
            std::snprintf(line, size,
                          "Partie enregistree par une autre version du jeu (%s), "
                          "cette version (%s) ne peut pas la rejouer: %s",
                          version[0] != '\0' ? version : "inconnue", BREVALIS_VERSION, path);
            break;
        }
        case ReplayVerdict::kDamaged:
            std::snprintf(line, size, "Partie enregistree abimee, impossible de la rejouer: %s",
                          path);
            break;
    }
}
