#pragma once
// The server's UDP side: games on ENet, one peer a lobby slot. The loop takes
// its events one at a time and hands it what goes out; it knows nothing of
// rooms.
//
// A sender that has not connected gets back fewer bytes than it sent, over
// the whole exchange: ENet answers a connection request (50 bytes at least)
// with one shorter acknowledgement (48), sent again only when the sender
// has sent as many bytes more (a lost answer: it asks again), and the
// lobby's replies go to connected games only. So the server cannot be used
// to multiply traffic towards a forged address.
//
// Connections half open (answered, their acknowledgement not yet in) are
// bounded per address and per network, and let go after kHalfOpenMax:
// forged requests, which never complete, would otherwise hold ENet's peers
// for half a minute each and keep every real game out.

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "meet/message.h"
#include "platform/clock.h"

constexpr std::uint8_t kInputChannel = 1;  // a game's inputs, unsequenced

// Packets queued for one game beyond what ENet has in flight: a game that
// stops acknowledging while the other keeps relaying reliably would make the
// server hold them for as long as it lingers. Two seconds of inputs; the rest
// is dropped.
constexpr std::size_t kRelayBacklogMax = 128;

// Half-open connections from one address: as many as the games it may
// have (a game's handshake takes one round trip, so more come only from
// forged requests); from one /24 (a school's or a provider's pool), at least
// kHalfOpenPerNetwork.
struct HalfOpenBounds {
    int address;
    int network;
};
constexpr int kHalfOpenPerNetwork = 16;
// A handshake is let go kHalfOpenMax after its request when nothing more is
// heard from it, as from a forged address; one heard from again (its request
// repeated, each paying for its answer, or its first message ahead of its
// acknowledgement) has until kHalfOpenLongest: a game on a lossy link that
// lost the answer or its acknowledgement asks again, doubling its wait from
// half a second, and is answered again within that.
constexpr Millis kHalfOpenMax = 1500;
constexpr Millis kHalfOpenLongest = 6000;

// Why a connection request is not taken.
enum class HalfOpenBound { kNone, kAddress, kNetwork };

// Whether one more half-open connection from `from` (network order) is within
// the bounds, given the addresses of those half open now.
HalfOpenBound halfOpenBound(const HalfOpenBounds& bounds, const std::uint32_t* halfOpen,
                            std::size_t count, std::uint32_t from);

// Whether the datagram is ENet's connection request: no peer yet, its first
// command a connect. Bounds-checked: anything shorter is not.
bool isConnectionRequest(const std::uint8_t* bytes, std::size_t size);

// What the UDP side drops or lets go, beside the lobby's counts.
struct EnetCounts {
    std::uint32_t refusedAddress;  // connection requests over the address's half-open bound
    std::uint32_t refusedNetwork;  // over its /24's
    std::uint32_t aged;            // half-open connections let go after kHalfOpenMax
    std::uint32_t silent;          // games dropped for saying nothing within their first seconds
};

// One peer's watch: its handshake while half open, then its first message.
struct EnetWatch {
    Millis halfOpenSince;  // 0: not half open
    bool heardAgain;       // more came from it than its request
    std::size_t heard;     // bytes from it while half open
    Millis cameAt;         // when it connected
    bool spoke;            // a message came from it
};

struct EnetSide {
    ENetHost* host;                           // null until opened
    std::vector<EnetWatch> watch;             // one a peer
    std::vector<std::uint32_t> halfOpenFrom;  // the addresses half open now, for the bounds
    HalfOpenBounds bounds;
    EnetCounts counts;
    int halfOpen;       // connections half open now
    EnetCounts summed;  // the counts as the log's last summary had them
    Millis summaryDue;  // when the log may next sum them up
};

constexpr Millis kSummaryEvery = 60000;  // at most one line of the UDP side's drops this often

// ENet itself, once for the program; false when it cannot start.
bool enetReady();

// Opens the UDP port (`*port`, 0: any) on `address` (null: every interface)
// for `slots` peers, `perAddress` of them from one address, connected or
// half open; the port in *port. False when it cannot.
bool enetOpen(EnetSide* side, const char* address, int slots, int perAddress, std::uint16_t* port);

// The port open, 0 when none.
std::uint16_t enetPort(const EnetSide& side);

// The next event, without waiting; false when there is none. Connection
// requests over the bounds are dropped before ENet sees them.
bool enetNext(EnetSide* side, ENetEvent* event);

// After the events: half-open connections past their time are let go, and
// the others' answers held back until their sender has paid for a resend.
void enetKeepHalfOpen(EnetSide* side, Millis now);

int enetSlotOf(const EnetSide& side, const ENetPeer* peer);
Endpoint enetEndpoint(const EnetSide& side, int slot);

// A peer that connected is a game: its silence and its relays' pace set.
void enetWelcome(EnetSide* side, int slot, Millis now);

// A message came from the game in `slot`.
void enetHeard(EnetSide* side, int slot);

// Whether the game in `slot` connected at least `within` ago and has said
// nothing since.
bool enetSilent(const EnetSide& side, int slot, Millis now, Millis within);

// Sends bytes to the game in `slot` on `channel` with ENet's `flags`; false
// when they were dropped.
bool enetSend(EnetSide* side, int slot, const std::uint8_t* bytes, std::size_t size,
              std::uint8_t channel, std::uint32_t flags);

// Whether the game holds kRelayBacklogMax packets queued beyond those in flight.
bool enetBacklogFull(const EnetSide& side, int slot);

// Whether the game is connected with fewer than `most` packets queued or in
// flight.
bool enetQueueBelow(const EnetSide& side, int slot, std::size_t most);

// Disconnects the game once what is queued is sent (told why), or now.
void enetTurnAway(EnetSide* side, int slot);
void enetDrop(EnetSide* side, int slot);

// Sends what is queued now.
void enetFlush(EnetSide* side);

// Drops every game without a word and closes the port.
void enetClose(EnetSide* side);
