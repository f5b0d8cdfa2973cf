#pragma once
// The lobby's rooms and games as plain tables and functions of the time, so
// the rules of the server (codes, expiry, one guest, the limits, the lockout
// after wrong codes) are tested on a virtual clock without a socket. Every
// table is allocated once at start-up from the limits and never grows, so
// what games send cannot make the server take more memory.
//
// A game is known by its slot, the index of its ENet peer.
//
// Anyone with a room's code may watch its match from a seat at the room. The
// host uploads its match once (the start, then the confirmed inputs tick by
// tick, then the end) and the room keeps that record, so a watcher who comes
// late is handed it all from tick 0. Each seat says how far its watcher has
// been handed the record; the server hands on more only as fast as the
// watcher takes it, so a watcher that stops reading makes the server hold
// nothing more. A room that closes while watched keeps its slot and its
// record until each watcher has had the end, or kLingerMax; its host, while
// it stays connected, may still add to the record (a direct match outlives
// its room when the guest leaves the server first), so its watchers are told
// the room closed only once the host has gone too.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "meet/message.h"
#include "meet/room_code.h"
#include "platform/clock.h"

constexpr Millis kRoomWait = 10 * 60 * 1000;  // a room waits this long for its guest
constexpr Millis kFailureWindow = 60 * 1000;  // wrong codes are counted over a minute
constexpr Millis kLockout = 2 * 60 * 1000;    // then joins from that address are refused
constexpr int kCodeDraws = 8;                 // draws before giving up on a fresh code
// A closed room waits this long after closing, or after its host last added
// to its record, for its watchers to catch up.
constexpr Millis kLingerMax = 10000;
// A room's record of its match: the start packet, then both players' buttons
// a tick. Allocated at the host's first upload, untouched beyond what it
// holds, freed with the room.
constexpr std::size_t kRecordBytes = kRelayMax + std::size_t{kMatchTicksMax} * 2;

struct LobbyLimits {
    int rooms;
    int games;  // connected at once
    int gamesPerAddress;
    int packetsPerSecond;      // from one game; beyond it packets are dropped
    int failedCodesPerMinute;  // from one address; then it is locked out for kLockout
    int watchersPerMatch;      // seats at one room
};

LobbyLimits defaultLimits();

struct Room {
    bool live;
    char code[kCodeLength];
    int host;   // slots; a lingering room's host while it stays connected, else -1
    int guest;  // -1 while waiting
    Millis openedAt;
    GameVersion version;
    // How its match goes, each logged and counted once: the host said its
    // direct link stands, a packet went through the relay.
    bool direct;
    bool relayed;
    int watchers;  // seated now
    // Closed while watched: its slot and record are kept, its code no longer
    // found, until its last watcher goes or kLingerMax has passed since
    // lingerSince (its closing, or its host's last upload after it).
    bool lingering;
    Closing closedFor;
    Millis lingerSince;
};

// What the host uploaded of its match. Ticks are held from 0 on without a
// gap: an upload past them is dropped, one that overlaps adds what is new.
struct MatchRecord {
    std::unique_ptr<std::uint8_t[]> bytes;  // kRecordBytes: the start, then 2 a tick
    std::uint16_t startSize;                // 0 until the start came
    std::uint32_t ticks;
    bool over;
    std::uint32_t overTicks;  // as the host said the match ran
};

// A watcher's seat: the room it watches and how much of the record it has
// been handed.
struct Seat {
    int room;  // -1 for none
    bool startSent;
    std::uint32_t ticksSent;
    bool endSent;
    bool stuck;  // it lacks something and its queue has been full since stuckSince
    Millis stuckSince;
};

struct Game {
    bool connected;
    Endpoint seen;   // as the server sees it
    Endpoint local;  // as it says it sees itself
    int room;        // -1 outside any
    Millis bucketAt;
    std::int64_t bucket;  // thousandths of a packet it may still send
    Seat seat;
    int uploadsTo;  // the lingering room it hosted, whose record it may still add to; -1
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
    std::uint32_t seated;          // seats granted to watchers
    std::uint32_t watchersUnread;  // watchers dropped for taking nothing for kUnreadMax
    std::uint32_t uploadsDropped;  // a gap, a second start or end, inputs after the end
};

struct Lobby {
    LobbyLimits limits;
    RandomSource random;
    std::vector<Room> rooms;
    std::vector<MatchRecord> records;  // one per room
    std::vector<Game> games;           // one per slot
    std::vector<AddressRecord> addresses;
    LobbyCounts counts;
    int watchers;  // seated now, in every room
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

// The same for an upload of its match (kMatchStart, kMatchInputs,
// kMatchOver): from the host of a room, live or lingering, always taken and
// charged all the same, so the relays beyond the rate are dropped instead:
// an upload dropped would leave a gap the host never fills, and the room's
// record bounds what uploads can add. Anyone else's as any packet.
bool lobbyTakeUpload(Lobby* lobby, int slot, Millis now);

// The game to relay to: the other one of a full room, or -1.
int lobbyRelayTarget(const Lobby& lobby, int slot);

// The host of a full room says its direct link to the guest stands: the
// room, or -1 when the game is not such a host (counted unexpected). *first
// is true the first time the room says so.
int lobbyDirect(Lobby* lobby, int slot, bool* first);

// The game's room relays a packet; true the first time the room does.
bool lobbyRelayedOnce(Lobby* lobby, int slot);

// The game left. Its room, if any, closes; returns the game still in it to
// tell (-1 when none) and why in *why. A watcher leaves its seat.
int lobbyLeave(Lobby* lobby, int slot, Closing* why, Millis now);

// A waiting room whose time is up, or -1.
int lobbyExpired(const Lobby& lobby, Millis now);

// Closes a room for `why`; its games stay connected, outside any room. A
// watched room lingers for its watchers; another is freed with its record.
void lobbyClose(Lobby* lobby, int room, Closing why, Millis now);

int lobbyLiveRooms(const Lobby& lobby);

// The game asks to watch the room with the code (kWatch): kNone and *room
// with its seat, or why not.
Refusal lobbyWatch(Lobby* lobby, int slot, const JoinRoom& watch, Millis now, int* room);

// The room the game watches, -1 for none.
int lobbyWatching(const Lobby& lobby, int slot);

// An upload of the host's match (kMatchStart, kMatchInputs or kMatchOver)
// into its room's record: true when taken. From anyone but the host of a
// live room, or of a lingering one while it stays, it is counted
// unexpected; a gap, a second start or end, and inputs after the end are
// counted as uploadsDropped.
bool lobbyUpload(Lobby* lobby, int slot, const Message& upload, Millis now);

// The next message the watcher in `slot` lacks, into *out: the start, the
// inputs from where it stands (kMatchInputsMax ticks at most), then its end
// (kMatchOver once the host sent it, else kClosed once the room closed and
// its host left).
// False when it has everything the record holds for now.
bool lobbyWatcherNext(const Lobby& lobby, int slot, Message* out);

// `sent`, from lobbyWatcherNext, went to the watcher: its seat moves past
// it. A watcher handed its end at a closed room leaves its seat.
void lobbyWatcherSent(Lobby* lobby, int slot, const Message& sent);

// A lingering room whose time for its watchers is up at `now`, or -1.
int lobbyLingerOver(const Lobby& lobby, Millis now);

// Frees a lingering room and its record; its watchers leave their seats.
void lobbyFreeRoom(Lobby* lobby, int room);

// Watchers seated now, and the bytes the records hold.
int lobbyWatchers(const Lobby& lobby);
std::size_t lobbyRecordBytes(const Lobby& lobby);
