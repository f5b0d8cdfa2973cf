#include "replay/replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/digest.h"
#include "sim/level.h"

#ifndef BREVALIS_VERSION
#define BREVALIS_VERSION "?"
#endif

namespace {

constexpr std::uint8_t kMagic[4] = {'B', 'R', 'V', 'R'};
constexpr int kKindBits = 3;
enum Kind : std::uint32_t { kControls = 0, kSecond = 1, kQuiz = 2, kPause = 3, kEnd = 4 };

// Limits a well-formed replay keeps to. A second of play is counted at least
// every 64 ticks or so; the rest follow from a five-minute match.
constexpr std::uint32_t kMaxTicksPerSecond = 600;
constexpr int kMaxSeconds = kMatchMinutes * 60;
constexpr int kMaxQuizzes = kMatchMinutes - 1;
constexpr int kMaxLevelRecords = kObjetMax + 1;
constexpr int kTypeMin = -9999, kTypeMax = 99999;  // what five characters can hold
constexpr int kCellMin = -9, kCellMax = 99;        // and two

Recording recording;

// ---- writing ----

void put(Recording* r, const void* bytes, std::size_t n) {
    if (r->overflow || r->size + n > kReplayMax - 5) {  // the checksum, and one byte spare
        r->overflow = true;
        return;
    }
    std::memcpy(r->bytes + r->size, bytes, n);
    r->size += n;
}

void putByte(Recording* r, std::uint32_t b) {
    const auto byte = static_cast<std::uint8_t>(b);
    put(r, &byte, 1);
}

void putVarint(Recording* r, std::uint32_t v) {
    while (v >= 0x80) {
        putByte(r, (v & 0x7F) | 0x80);
        v >>= 7;
    }
    putByte(r, v);
}

std::uint32_t zigzag(int v) {
    return v < 0 ? (static_cast<std::uint32_t>(-(v + 1)) << 1) | 1
                 : static_cast<std::uint32_t>(v) << 1;
}

int unzigzag(std::uint32_t v) {
    return (v & 1) != 0 ? -static_cast<int>(v >> 1) - 1 : static_cast<int>(v >> 1);
}

void putLittle(Recording* r, std::uint64_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) {
        putByte(r, static_cast<std::uint32_t>(v >> (8 * k)) & 0xFF);
    }
}

void putString(Recording* r, const char* s) {
    std::size_t n = std::strlen(s);
    if (n > kLevelNameMax) {
        n = kLevelNameMax;
    }
    putByte(r, static_cast<std::uint32_t>(n));
    put(r, s, n);
}

void putEvent(Recording* r, Kind kind) {
    putVarint(r, ((r->ticks - r->lastTick) << kKindBits) | kind);
    r->lastTick = r->ticks;
}

// The control sets as bits, 1 for pressed: the keyboard set in bits 0-5, the
// gamepad set in bits 6-11. The computer presses the gamepad set itself at
// the start of every tick, so in its matches that set is left out.
int setBits(const int set[6]) {
    int bits = 0;
    for (int c = 0; c < 6; ++c) {
        if (set[c] == 0) {
            bits |= 1 << c;
        }
    }
    return bits;
}

int pressedBits(const ma* m, bool ia) {
    return setBits(m->joueurclavHBGD) | (ia ? 0 : setBits(m->joueurmanHBGD) << 6);
}

// ---- reading ----

struct Reader {
    const std::uint8_t* at;
    const std::uint8_t* end;
    bool bad;

    std::uint32_t byte() {
        if (at >= end) {
            bad = true;
            return 0;
        }
        return *at++;
    }
    std::uint32_t varint() {
        std::uint32_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const std::uint32_t b = byte();
            if (shift == 28 && b > 0x0F) {
                bad = true;  // beyond 32 bits
                return 0;
            }
            v |= (b & 0x7F) << shift;
            if ((b & 0x80) == 0) {
                return v;
            }
        }
        bad = true;
        return 0;
    }
    std::uint64_t little(int bytes) {
        std::uint64_t v = 0;
        for (int k = 0; k < bytes; ++k) {
            v |= static_cast<std::uint64_t>(byte()) << (8 * k);
        }
        return v;
    }
    // A length-prefixed string into `out`, which holds `room` bytes.
    void string(char* out, std::size_t room) {
        const std::uint32_t n = byte();
        if (bad || n >= room || static_cast<std::size_t>(end - at) < n) {
            bad = true;
            out[0] = '\0';
            return;
        }
        std::memcpy(out, at, n);
        out[n] = '\0';
        at += n;
        if (std::memchr(out, '\0', n) != nullptr) {
            bad = true;  // a name never holds a NUL
        }
    }
};

bool levelRecordsValid(Reader* in, int count) {
    for (int k = 0; k < count; ++k) {
        const int type = unzigzag(in->varint());
        const int cell = unzigzag(in->varint());
        if (in->bad || type < kTypeMin || type > kTypeMax || cell < kCellMin || cell > kCellMax) {
            return false;
        }
    }
    return true;
}

// Walks the events once, checking each against the limits of a real match.
bool eventsValid(Reader* in, Replay* out) {
    std::uint32_t tick = 0;
    std::uint32_t sinceSecond = 0;
    int seconds = 0;
    int quizzes = 0;
    for (;;) {
        const std::uint32_t head = in->varint();
        const std::uint32_t delta = head >> kKindBits;
        sinceSecond += delta;
        tick += delta;
        if (in->bad || sinceSecond > kMaxTicksPerSecond) {
            return false;
        }
        switch (head & ((1u << kKindBits) - 1)) {
            case kControls:
                if (in->varint() >= (1u << 12)) {
                    return false;
                }
                break;
            case kSecond:
                sinceSecond = 0;
                if (++seconds > kMaxSeconds) {
                    return false;
                }
                break;
            case kQuiz: {
                const std::uint32_t answers = in->byte();
                const std::uint32_t goodrep = in->byte();
                if (++quizzes > kMaxQuizzes || answers > 0x1F || ((answers >> 1) & 3) > 2 ||
                    ((answers >> 3) & 3) > 2 || goodrep > 9) {
                    return false;
                }
                break;
            }
            case kPause:
                in->varint();
                break;
            case kEnd: {
                const std::uint32_t end = in->byte();
                out->digest = in->little(8);
                out->end = static_cast<MatchEnd>(end);
                out->endTick = tick;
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

bool makeDirectories(char* path) {
    // Each parent in turn; the last component is the file itself.
    for (char* p = path + 1; *p != '\0'; ++p) {
        if (*p != '/') {
            continue;
        }
        *p = '\0';
        const bool made = mkdir(path, 0700) == 0 || errno == EEXIST;
        *p = '/';
        if (!made) {
            return false;
        }
    }
    return true;
}

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t done = write(fd, bytes, n);
        if (done <= 0) {
            return false;
        }
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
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

void recordStart(Recording* r, const ma* m, const char* level, int nbplay) {
    r->size = 0;
    r->lastTick = 0;
    r->ticks = 0;
    r->ia = m->ia == 1;
    r->flags = pressedBits(m, r->ia);
    r->overflow = false;
    r->finished = false;
    put(r, kMagic, sizeof kMagic);
    putByte(r, kReplayFormat);
    putByte(r, kRulesVersion);
    putString(r, BREVALIS_VERSION);
    putByte(r, nbplay == 1 ? 1 : 2);
    putLittle(r, m->deck.seed, 8);
    putVarint(r, static_cast<std::uint32_t>(m->deck.count < 0 ? 0 : m->deck.count));
    putString(r, level);
    const bool token = m->itemS[0].type == 2;
    putVarint(r, static_cast<std::uint32_t>(m->objNbr + (token ? 1 : 0)));
    for (int k = 0; k < m->objNbr; ++k) {
        putVarint(r, zigzag(m->objetS[k].type));
        putVarint(r, zigzag(cellAt(m->objetS[k].dir)));
    }
    if (token) {
        putVarint(r, zigzag(kTokenType));
        putVarint(r, zigzag(cellAt(m->itemS[0].dir)));
    }
}

namespace {
void recordControls(Recording* r, const ma* m) {
    const int flags = pressedBits(m, r->ia);
    if (flags != r->flags) {
        putEvent(r, kControls);
        putVarint(r, static_cast<std::uint32_t>(flags));
        r->flags = flags;
    }
}
}  // namespace

void recordTick(Recording* r, const ma* m) {
    recordControls(r, m);
    ++r->ticks;
}

void recordSecond(Recording* r) {
    putEvent(r, kSecond);
}

void recordQuiz(Recording* r, const QuizOutcome& quiz) {
    putEvent(r, kQuiz);
    const auto answer = [](int a) { return static_cast<std::uint32_t>(a >= 0 && a <= 2 ? a : 0); };
    putByte(r,
            (quiz.settled ? 1u : 0u) | answer(quiz.answers[0]) << 1 | answer(quiz.answers[1]) << 3);
    putByte(r,
            static_cast<std::uint32_t>(quiz.goodrep >= 0 && quiz.goodrep <= 9 ? quiz.goodrep : 0));
}

void recordPause(Recording* r, Millis length) {
    putEvent(r, kPause);
    putVarint(r, static_cast<std::uint32_t>(length < 0            ? 0
                                            : length > 0x7FFFFFFF ? 0x7FFFFFFF
                                                                  : length));
}

void recordEnd(Recording* r, MatchEnd end, const ma* m) {
    putEvent(r, kEnd);
    putByte(r, static_cast<std::uint32_t>(end));
    putLittle(r, matchDigest(m), 8);
    if (!r->overflow) {
        const std::uint32_t sum = replayChecksum(r->bytes, r->size);
        for (int k = 0; k < 4; ++k) {
            r->bytes[r->size++] = static_cast<std::uint8_t>(sum >> (8 * k));
        }
    }
    r->finished = true;
}

bool saveRecording(const Recording* r, const char* path) {
    if (!r->finished || r->overflow || path == nullptr) {
        return false;
    }
    char temp[4096];
    if (std::snprintf(temp, sizeof temp, "%s.new", path) >= static_cast<int>(sizeof temp) ||
        !makeDirectories(temp)) {
        return false;
    }
    const int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = writeAll(fd, r->bytes, r->size);
    if (close(fd) != 0 || !written || rename(temp, path) != 0) {
        unlink(temp);
        return false;
    }
    return true;
}

const char* lastMatchPath() {
    static char path[4096];
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    int n = -1;
    if (state != nullptr && state[0] == '/') {  // a relative one does not count
        n = std::snprintf(path, sizeof path, "%s/brevalis/last-match.replay", state);
    } else if (home != nullptr && home[0] != '\0') {
        n = std::snprintf(path, sizeof path, "%s/.local/state/brevalis/last-match.replay", home);
    }
    return n > 0 && n < static_cast<int>(sizeof path) ? path : nullptr;
}

ReplayVerdict readReplay(const std::uint8_t* bytes, std::size_t size, Replay* out) {
    *out = Replay{};
    if (size < sizeof kMagic + 2 || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        return ReplayVerdict::kDamaged;
    }
    Reader in{bytes + sizeof kMagic, bytes + size, false};
    const std::uint32_t format = in.byte();
    const std::uint32_t rules = in.byte();
    in.string(out->gameVersion, sizeof out->gameVersion);
    if (format != kReplayFormat || rules != kRulesVersion) {
        return in.bad ? ReplayVerdict::kDamaged : ReplayVerdict::kOtherVersion;
    }
    if (size < 4 || replayChecksum(bytes, size - 4) !=
                        static_cast<std::uint32_t>(
                            bytes[size - 4] | bytes[size - 3] << 8 | bytes[size - 2] << 16 |
                            static_cast<std::uint32_t>(bytes[size - 1]) << 24)) {
        return ReplayVerdict::kDamaged;
    }
    in.end = bytes + size - 4;
    out->nbplay = static_cast<int>(in.byte());
    out->seed = in.little(8);
    out->questionCount = static_cast<long>(in.varint());
    in.string(out->level, sizeof out->level);
    const std::uint32_t count = in.varint();
    if (in.bad || (out->nbplay != 1 && out->nbplay != 2) || count > kMaxLevelRecords) {
        return ReplayVerdict::kDamaged;
    }
    out->levelCount = static_cast<int>(count);
    out->levelRecords = in.at;
    if (!levelRecordsValid(&in, out->levelCount)) {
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
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return ReplayVerdict::kUnreadable;
    }
    std::size_t got = 0;
    bool failed = false;
    for (;;) {
        // One byte more than the largest replay tells a file that is too long.
        const ssize_t n = read(fd, buffer + got, kReplayMax - got);
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0 || got + static_cast<std::size_t>(n) == kReplayMax) {
            got += static_cast<std::size_t>(n);
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    if (failed) {
        return ReplayVerdict::kUnreadable;
    }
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
