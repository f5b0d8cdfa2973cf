#pragma once
// The packets two games exchange to play a match online, and their codec.
// Every packet is one datagram of at most kPacketMax bytes, little-endian,
// whose first byte names its kind. What arrives from the network is never
// trusted: readPacket() checks every length and every value and refuses the
// packet with a reason that the caller counts; nothing in it asserts.
//
// The handshake: the guest sends a hello (its versions and a probe of its
// clock); the host answers with a hello carrying the session number it chose
// and the guest's probe back, or with a refusal; the guest's second hello
// echoes the host's probe, so each side knows the round trip. The host then
// sends the match start. During the match each side sends an input packet a
// tick and a digest every kDigestEvery ticks; an end, error or refusal closes.
// A player who leaves first sends a leave report: the tick both replays end
// on and the inputs the other side may still lack.

#include <cstddef>
#include <cstdint>

#include "meet/codec.h"
#include "questions/question_text.h"

constexpr std::size_t kPacketMax = 507;  // under the 508 bytes any IPv4 path carries whole
// Goes up with any change of the packets' bytes: two games of different
// protocols refuse to play together (tests/net/protocol_test.cpp pins them).
constexpr std::uint8_t kProtocolVersion = 2;
constexpr int kLevelRecordMax = 100;         // an arena holds 66 obstacles and a token
constexpr int kLevelFieldMax = 99;           // type and cell are two digits in a level file
constexpr int kMatchQuestionMax = 4;         // one quiz a minute in a five-minute match
constexpr int kQuestionBytes = kRecordSize;  // one record of the question file
constexpr int kInputsPerPacketMax = 64;      // ticks of input in one packet
constexpr int kInputDelayMin = 1;            // ticks
constexpr int kInputDelayMax = 4;
constexpr std::uint32_t kDigestEvery = 30;    // ticks between two digest reports
constexpr std::uint32_t kTickMax = 1u << 30;  // far past any match; keeps sums from wrapping

enum class PacketKind : std::uint8_t {
    kHello = 1,
    kStart = 2,
    kInputs = 3,
    kDigest = 4,
    kEnd = 5,
    kError = 6,
    kRefusal = 7,
    kLeave = 8,
};

// What each side plays: a difference in any of them refuses the match.
struct Versions : GameVersion {
    std::uint8_t protocol;  // sent first, before the game's version
};

struct Hello {
    Versions versions;
    std::uint32_t session;  // 0 from the guest until the host has chosen one
    std::uint32_t probe;    // the sender's clock (ms, wrapped)
    std::uint32_t echo;     // the last probe the sender received, 0 before any
};

// One 5-byte record of the level file, as numbers.
struct LevelRecord {
    std::uint8_t type;
    std::uint8_t cell;
};

struct Start {
    std::uint32_t session;
    std::uint64_t seed;
    std::uint8_t inputDelay;  // ticks, the same on both sides
    std::uint8_t levelCount;
    LevelRecord level[kLevelRecordMax];
    std::uint8_t questionCount;
    char questions[kMatchQuestionMax][kQuestionBytes];  // records of the question file
};

// The sender's inputs of ticks [firstTick, firstTick + count), the ticks of
// the receiver's inputs the sender holds ([0, ack)), and the sender's pace:
// the tick it is about to play and how far ahead of the receiver it sees
// itself (its tick minus the receiver's last reported one).
struct Inputs {
    std::uint32_t session;
    std::uint32_t firstTick;
    std::uint8_t count;
    std::uint8_t buttons[kInputsPerPacketMax];
    std::uint32_t ack;
    std::uint32_t senderTick;
    std::int8_t advantage;
};

// The digest of the sender's state at a confirmed tick.
struct Digest {
    std::uint32_t session;
    std::uint32_t tick;
    std::uint64_t digest;
};

// The leaving side's last word, sent before its end report: both replays of
// the match end after `lastTick` ticks, whose inputs the leaver holds, and
// `inputs` brings the leaver's own inputs up to that tick that the other side
// has not acknowledged (none when it holds them all).
struct Leave {
    Inputs inputs;  // ends at lastTick at most
    std::uint32_t lastTick;
};

enum class EndReason : std::uint8_t {
    kLeft = 1,      // the player left or closed the window
    kFinished = 2,  // the match reached its end
    kTimedOut = 3,  // nothing heard for too long
};

enum class ErrorCode : std::uint8_t {
    kDesync = 1,    // the digests differ
    kProtocol = 2,  // the other side broke the protocol
};

enum class RefusalReason : std::uint8_t {
    kBusy = 1,     // the host already plays with someone
    kVersion = 2,  // the versions differ; the refusal carries the refuser's
};

struct End {
    std::uint32_t session;
    EndReason reason;
    std::uint32_t tick;
};

struct Error {
    std::uint32_t session;
    ErrorCode code;
    std::uint32_t tick;
};

struct Refused {
    RefusalReason reason;
    Versions versions;
};

// One decoded packet: `kind` says which member holds it.
struct Packet {
    PacketKind kind;
    Hello hello;
    Start start;
    Inputs inputs;
    Digest digest;
    End end;
    Error error;
    Refused refusal;
    Leave leave;
};

// Why a packet was dropped (meet/codec.h): the reader's reasons, and the
// session's own (an unknown session, a tick out of reach) in the same counters.
struct DropCounts {
    std::uint32_t accepted;
    std::uint32_t dropped[static_cast<int>(Drop::kCount)];
};

std::uint32_t droppedTotal(const DropCounts& counts);
// Counts one packet as accepted (kNone) or dropped for `why`; returns why.
Drop countPacket(DropCounts* counts, Drop why);

// Reads one datagram. kNone with *out filled, or why it was refused (and
// *out left in an unspecified but valid state).
Drop readPacket(const std::uint8_t* bytes, std::size_t size, Packet* out);

// Writes `packet` into out (kPacketMax bytes at least); returns its size, or 0
// when a field is out of range (the same checks as the reader's).
std::size_t writePacket(const Packet& packet, std::uint8_t* out);

// The session a packet belongs to; 0 for a hello or a refusal, which come
// before there is one.
std::uint32_t sessionOf(const Packet& p);

// Whether two sides may play together.
bool sameVersions(const Versions& a, const Versions& b);

// Fills a version record from the game's own numbers; the text is cut to
// kGameVersionMax bytes.
Versions makeVersions(std::uint16_t rules, const char* game);
