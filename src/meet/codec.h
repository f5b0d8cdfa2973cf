#pragma once
// What the game's packets (net/protocol.h) and the lobby's messages
// (meet/message.h) share: the reasons a datagram is refused, the game's
// version as both carry it, and the two walkers a kind's fields are read and
// written by.
//
// Each kind's fields are described once, as a function template
// `fields(Io& io, Kind& k)` that names every field in wire order and states
// every rule with io.check(). FieldReader walks it to fill a record from
// untrusted bytes, FieldWriter to write a record, so the writer refuses what
// the reader would and the two cannot drift apart. A reader keeps the first
// fault it meets (a short datagram, a value out of range); a description
// reads no array whose count a check refused, and the reader nothing past the
// datagram's end. Nothing here allocates or asserts.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/bytes.h"

// Why a datagram was refused. The lobby's messages are refused for a length,
// a kind or a value only; the game's session adds the last three to the same
// counters (net/protocol.h).
enum class Drop : std::uint8_t {
    kNone = 0,
    kLength,   // shorter than its fields, or bytes left over
    kKind,     // no such packet or message
    kValue,    // a field out of its range
    kVersion,  // another protocol, rules or game version
    kSession,  // not this session's number
    kTick,     // a tick out of the window the session can hold
    kCount,
};

constexpr int kGameVersionMax = 15;  // bytes of the game's version text

// The version a game plays; two games meet, and play, only on the same one.
struct GameVersion {
    std::uint16_t rules;
    char game[kGameVersionMax + 1];  // printable ASCII, terminated
};

// The text is cut to kGameVersionMax bytes.
GameVersion makeGameVersion(std::uint16_t rules, const char* game);
bool sameGameVersion(const GameVersion& a, const GameVersion& b);

// What a version text, a room code and a question may hold: ASCII from the space to the tilde.
bool printable(char c);
bool allPrintable(const char* text, std::size_t length);

// The first fault a walk met; both walkers state the rules through check().
struct FieldFault {
    Drop fault = Drop::kNone;

    bool ok() const { return fault == Drop::kNone; }
    // States a rule: false (and the fault `why`, if it is the first) when it
    // does not hold or a fault came before.
    bool check(bool holds, Drop why) {
        if (ok() && !holds) {
            fault = why;
        }
        return ok();
    }
};

struct FieldReader : FieldFault {
    static constexpr bool kReads = true;
    ByteReader in;

    // The fields from `at` to `end`, after the kind byte.
    FieldReader(const std::uint8_t* at, const std::uint8_t* end) : in{at, end, false} {}
    // An unsigned number or an enumeration, as many bytes as its type, little-endian.
    template <class T>
    void number(T& value) {
        value = static_cast<T>(in.little(sizeof(T)));
        shortIfBad();
    }
    void bytes(void* out, std::size_t n) {
        in.take(out, n);
        shortIfBad();
    }
    // A text of at most room - 1 bytes behind its length byte, terminated;
    // returns its length.
    std::size_t text(char* out, std::size_t room);
    // A size that is not sent: what is left of the datagram.
    void remaining(std::uint16_t& size) { size = static_cast<std::uint16_t>(in.end - in.at); }
    // A field that is not sent: zero.
    template <class T>
    void absent(T& value) {
        value = T{};
    }
    // The datagram's verdict once its kind's fields are walked: its first
    // fault, or a length when bytes are left over.
    Drop finish() {
        check(in.done(), Drop::kLength);
        return fault;
    }
    // The same, except that a datagram too short for the fields read is a
    // length whatever came before (the lobby's messages are counted so).
    Drop finishShortFirst() { return in.bad ? Drop::kLength : finish(); }

   private:
    void shortIfBad() { check(!in.bad, Drop::kLength); }
};

struct FieldWriter : FieldFault {
    static constexpr bool kReads = false;
    ByteWriter out;

    // Writes the kind byte, then the fields, into `capacity` bytes at most.
    template <class Kind>
    FieldWriter(Kind kind, std::uint8_t* bytes, std::size_t capacity)
        : out{bytes, capacity, 0, false} {
        number(kind);
    }
    template <class T>
    void number(const T& value) {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
        out.little(static_cast<std::uint64_t>(value), sizeof(T));
    }
    void bytes(const void* data, std::size_t n) { out.put(data, n); }
    std::size_t text(const char* s, std::size_t room);
    void remaining(std::uint16_t) {}
    template <class T>
    void absent(const T&) {}
    // The size written, or 0 when a rule refused the record or it did not fit.
    std::size_t finish() const { return ok() && !out.overflow ? out.size : 0; }
};

// The version: its rules number, then its text.
template <class Io>
void fields(Io& io, GameVersion& v) {
    io.number(v.rules);
    const std::size_t length = io.text(v.game, sizeof v.game);
    io.check(allPrintable(v.game, length), Drop::kValue);
}
