#pragma once
// The server's UDP side: games on ENet, one peer a lobby slot. The loop takes
// its events one at a time and hands it what goes out; it knows nothing of
// rooms.
//
// It sends nothing to a UDP sender that has not connected: ENet answers a
// connection request with a shorter acknowledgement, and the lobby's replies
// go to connected games only, so the server cannot be used to multiply
// traffic towards a forged address.

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>

#include "meet/message.h"

constexpr std::uint8_t kInputChannel = 1;  // a game's inputs, unsequenced

// Packets queued for one game beyond what ENet has in flight: a game that
// stops acknowledging while the other keeps relaying reliably would make the
// server hold them for as long as it lingers. Two seconds of inputs; the rest
// is dropped.
constexpr std::size_t kRelayBacklogMax = 128;

struct EnetSide {
    ENetHost* host;  // null until opened
};

// ENet itself, once for the program; false when it cannot start.
bool enetReady();

// Opens the UDP port (`*port`, 0: any) on `address` (null: every interface)
// for `slots` peers, `perAddress` of them from one address; the port in
// *port. False when it cannot.
bool enetOpen(EnetSide* side, const char* address, int slots, int perAddress, std::uint16_t* port);

// The port open, 0 when none.
std::uint16_t enetPort(const EnetSide& side);

// The next event, without waiting; false when there is none.
bool enetNext(EnetSide* side, ENetEvent* event);

int enetSlotOf(const EnetSide& side, const ENetPeer* peer);
Endpoint enetEndpoint(const EnetSide& side, int slot);

// A peer that connected is a game: its silence and its relays' pace set.
void enetWelcome(EnetSide* side, int slot);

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
