#pragma once
// The lobby's rooms and games as plain tables and functions of the time, so
// the rules of the server (codes, expiry, one guest, the limits, the lockout
// after wrong codes) are tested on a virtual clock without a socket. Every
// table is allocated once at start-up from the limits and never grows, so
// what games send cannot make the server take more memory.
//
// A game is known by its slot, the index of its ENet peer.

#include <cstdint>
#include <vector>

#include "meet/message.h"
#include "meet/room_code.h"
#include "platform/clock.h"

constexpr Millis kRoomWait = 10 * 60 * 1000;  // a room waits this long for its guest
constexpr Millis kFailureWindow = 60 * 1000;  // wrong codes are counted over a minute
constexpr Millis kLockout = 2 * 60 * 1000;    // then joins from that address are refused
constexpr int kCodeDraws = 8;                 // draws before giving up on a fresh code

struct LobbyLimits {
    int rooms;
    int games;  // connected at once
    int gamesPerAddress;
    int packetsPerSecond;      // from one game; beyond it packets are dropped
    int failedCodesPerMinute;  // from one address; then it is locked out for kLockout
};

LobbyLimits defaultLimits();

struct Room {
    bool live;
    char code[kCodeLength];
    int host;   // slots
    int guest;  // -1 while waiting
    Millis openedAt;
    GameVersion version;
    // How its match goes, each logged and counted once: the host said its
    // direct link stands, a packet went through the relay.
    bool direct;
    bool relayed;
};

struct Game {
    bool connected;
    Endpoint seen;   // as the server sees it
    Endpoint local;  // as it says it sees itself
    int room;        // -1 outside any
    Millis bucketAt;
    std::int64_t bucket;  // thousandths of a packet it may still send
};

// What the lobby remembers of one IPv4 address.
struct AddressRecord {
    std::uint32_t host;
    int games;
    int failures;
    Millis windowStart;
    Millis lockedUntil;
};

// Everything the server counts, printed on request and at exit.
struct LobbyCounts {
    std::uint32_t connected;
    std::uint32_t opened;
    std::uint32_t joined;
    std::uint32_t closed[static_cast<int>(Closing::kCount)];
    std::uint32_t refused[static_cast<int>(Refusal::kCount)];
    std::uint32_t malformed[static_cast<int>(Malformed::kCount)];
    std::uint32_t unexpected;  // a well-formed message the server does not take from a game
    std::uint32_t overRate;    // dropped beyond packetsPerSecond
    std::uint32_t backlog;     // relays dropped for a game that takes in nothing
    std::uint32_t roomsDirect;
    std::uint32_t roomsRelayed;
    std::uint32_t relayedPackets;
};

struct Lobby {
    LobbyLimits limits;
    RandomSource random;
    std::vector<Room> rooms;
    std::vector<Game> games;  // one per slot
    std::vector<AddressRecord> addresses;
    LobbyCounts counts;
};

// Allocates every table: `slots` games (at least limits.games, so the server
// can answer the ones beyond it), rooms and addresses from the limits.
void lobbyInit(Lobby* lobby, const LobbyLimits& limits, int slots, RandomSource random);

// A game connected from `seen`: kNone, or why it is turned away (it then
// holds no slot and must be disconnected).
Refusal lobbyConnect(Lobby* lobby, int slot, Endpoint seen, Millis now);

// The game's room opened: kNone and *room, or why not.
Refusal lobbyOpen(Lobby* lobby, int slot, const OpenRoom& open, Millis now, int* room);

// The game joined a room by its code: kNone and *room, or why not.
Refusal lobbyJoin(Lobby* lobby, int slot, const JoinRoom& join, Millis now, int* room);

// Whether one more packet from the game is within its rate; counts the ones
// beyond it.
bool lobbyTakePacket(Lobby* lobby, int slot, Millis now);

// The game to relay to: the other one of a full room, or -1.
int lobbyRelayTarget(const Lobby& lobby, int slot);

// The host of a full room says its direct link to the guest stands: the
// room, or -1 when the game is not such a host (counted unexpected). *first
// is true the first time the room says so.
int lobbyDirect(Lobby* lobby, int slot, bool* first);

// The game's room relays a packet; true the first time the room does.
bool lobbyRelayedOnce(Lobby* lobby, int slot);

// The game left. Its room, if any, closes; returns the game still in it to
// tell (-1 when none) and why in *why.
int lobbyLeave(Lobby* lobby, int slot, Closing* why);

// A waiting room whose time is up, or -1.
int lobbyExpired(const Lobby& lobby, Millis now);

// Closes a room for `why`; its games stay connected, outside any room.
void lobbyClose(Lobby* lobby, int room, Closing why);

int lobbyLiveRooms(const Lobby& lobby);
