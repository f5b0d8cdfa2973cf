#pragma once
// The messages between a game and the lobby server, and their codec. One
// message is one ENet packet of at most kMessageMax bytes, little-endian, whose
// first byte names its kind. What arrives is untrusted: readMessage() checks
// every length and value and names why it refuses a message, for the
// server's counters; nothing in it asserts.
//
// A host sends kOpen and gets kOpened with the room's code; a guest sends
// kJoin with that code. Once both are in, each gets kPeer: the other's
// address as the server saw it and as the other saw itself, and its own as
// the server saw it, so both can send first, and two games behind one router
// meet on their own network. When that fails, kRelay carries a game's packet through the server,
// which hands it to the other game as kRelayed, its bytes unread. kRefused
// answers an open or a join the server turns down; kClosed says the room is
// gone. kDirect, from the host, tells the server the two games reached each
// other, for its log and counts.
//
// A game in a browser reaches the server over a WebSocket (on the server's
// port, over TCP): one binary WebSocket message is one message here, the same
// bytes. Such a game is reached only through the server: the kPeer it causes
// says so with a `seen` port of 0, and the other game takes the relay at
// once. A WebSocket has no delivery of its own to choose, so its game sends
// inputs as kRelayQuick, which the server hands to a game on ENet unsequenced
// (as kRelayed, on the input channel), and everything else as kRelay, handed
// on reliably. From a game on ENet, kRelay keeps the channel and delivery it
// came with.
//
// Anyone with a room's code may watch its match: kWatch asks for a seat, and
// kWatching grants it with the room's code as the server keeps it. The host
// uploads its match once, whatever the number of watchers and whichever way
// the players reach each other: kMatchStart carries the match's start packet
// (the game's own bytes, unread by the server), kMatchInputs both players'
// confirmed inputs in order, and kMatchOver the number of ticks the match
// ran. The server keeps that record and hands each watcher the same messages
// from where it stands, so one who comes late catches up. kWatchers tells
// the players how many watch. A watcher sends nothing after kWatch.

#include <cstddef>
#include <cstdint>

#include "meet/codec.h"

constexpr std::uint8_t kLobbyProtocol = 1;
constexpr std::uint16_t kLobbyPort = 27961;  // the server's, beside the game's own (kDefaultPort)
constexpr int kCodeLength = 6;
constexpr std::size_t kRelayMax = 1000;  // a game's packet inside a relay message
constexpr std::size_t kMessageMax = 1 + kRelayMax;
constexpr std::uint32_t kMatchTicksMax = 1u << 17;  // 36 minutes: a watched match's record at most
constexpr int kMatchInputsMax = 480;  // ticks in one kMatchInputs: 2 bytes each, under kRelayMax

enum class MessageKind : std::uint8_t {
    kOpen = 1,
    kOpened = 2,
    kJoin = 3,
    kRefused = 4,
    kPeer = 5,
    kRelay = 6,
    kRelayed = 7,
    kClosed = 8,
    kDirect = 9,        // the host's direct link to its guest stands: nothing to relay
    kRelayQuick = 10,   // kRelay that may be delivered unsequenced (a WebSocket game's inputs)
    kWatch = 11,        // a watcher asks for a seat at the room with the code
    kWatching = 12,     // the seat is granted: the room's code
    kMatchStart = 13,   // the host's match start, handed to its watchers
    kMatchInputs = 14,  // confirmed inputs of both players, from a tick on
    kMatchOver = 15,    // the match ran this many ticks: the watchers' replays end there
    kWatchers = 16,     // to the players: how many watch
};

// Why the server turns an open or a join down.
enum class Refusal : std::uint8_t {
    kNone = 0,
    kNoSuchRoom = 1,    // no live room has that code: mistyped, or expired
    kRoomTaken = 2,     // the room already has its guest
    kVersion = 3,       // the host plays another version, or the lobby's protocol differs
    kServerFull = 4,    // no room or no game slot left
    kTooManyTries = 5,  // too many wrong codes from this address lately
    kCrowded = 6,       // too many games from this address
    kAlreadyIn = 7,     // this game already has a room
    kNoSeat = 8,        // the match has as many watchers as the server seats
    kCount,
};

// Why a room closed, told to whoever is still in it.
enum class Closing : std::uint8_t {
    kHostLeft = 1,
    kGuestLeft = 2,
    kExpired = 3,  // no guest came in time
    kCount,
};

// An IPv4 address and UDP port; host in network order as ENet holds it.
struct Endpoint {
    std::uint32_t host;
    std::uint16_t port;
};

struct OpenRoom {
    std::uint8_t protocol;
    GameVersion version;
    Endpoint local;  // the game's own address, as it sees itself
};

struct JoinRoom {
    std::uint8_t protocol;
    GameVersion version;
    char code[kCodeLength];  // as typed: printable ASCII, read forgivingly by the lobby
    Endpoint local;
};

struct PeerAddresses {
    Endpoint seen;   // as the server saw the other game; port 0: reached only through the server
    Endpoint local;  // as the other game saw itself
    Endpoint yours;  // as the server saw this game: the same host as `seen` means one router
};

// A run of confirmed ticks: both players' buttons for ticks [from, from + count).
struct MatchInputs {
    std::uint32_t from;
    std::uint16_t count;  // 1 to kMatchInputsMax
    std::uint8_t buttons[kMatchInputsMax][2];
};

struct RelayBytes {
    std::uint16_t size;
    std::uint8_t bytes[kRelayMax];
};

// One decoded message: `kind` says which member holds it.
struct Message {
    MessageKind kind;
    OpenRoom open;
    char code[kCodeLength];  // kOpened, kWatching
    JoinRoom join;           // kJoin, and kWatch (whose `local` is not sent)
    Refusal refused;
    PeerAddresses peer;
    RelayBytes relay;  // kRelay, kRelayQuick, kRelayed and kMatchStart
    Closing closed;
    MatchInputs inputs;
    std::uint32_t ticks;     // kMatchOver
    std::uint16_t watchers;  // kWatchers
};

// Why a message was dropped: for its length, its kind or a value only.
using Malformed = Drop;

// Reads one message. kNone with *out filled, or why it was refused.
Malformed readMessage(const std::uint8_t* bytes, std::size_t size, Message* out);

// Writes `message` into out (kMessageMax bytes at least); returns its size, or
// 0 when a field is out of range (the reader's checks).
std::size_t writeMessage(const Message& message, std::uint8_t* out);
