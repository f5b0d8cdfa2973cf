#pragma once
// The games on either transport and the lobby between them: what a game
// says, read and handed to the lobby's rules or relayed; what it is sent
// back, on its own transport; the watchers handed what they lack. The loop
// calls these with what its transports took; the tests and the fuzz target
// call them without a socket.
// Watchers, games too, are handed their rooms' records in watchers.h.

#include <cstddef>
#include <cstdint>

#include "server/server.h"
#include "server/watchers.h"

// How a relay goes on to a game on ENet: as it came from one on ENet, or
// chosen by its kind when it came from a WebSocket (kRelayQuick
// unsequenced on the input channel, kRelay reliably).
struct Delivery {
    bool byKind;
    std::uint8_t channel;
    std::uint32_t flags;  // ENet's packet flags
};

// One message from the game in `slot`, as it came: within the game's rate,
// read, and handed to the lobby or relayed.
void serverTakeMessage(Server* server, int slot, const std::uint8_t* bytes, std::size_t size,
                       Delivery delivery);

// The game in `slot` left: its room closes and the other game hears it; a
// watcher's seat frees and the players hear how many watch.
void serverGameLeft(Server* server, int slot);

// What ENet reported: a game came, said something or went.
void serverTakeEnetEvent(Server* server, const ENetEvent& event);

// The WebSocket games' doings, as the TCP side hands them on.
WebListener serverWebListener(Server* server);

// A WebSocket game came from `from`: the index of its WsGame, or -1 when no
// slot is free. Connected to the lobby, or refused (it then hears why and is
// closed once told).
int serverWebSocketCame(Server* server, lws* wsi, Endpoint from);

// The whole message the WebSocket game has in `incoming`, taken as any
// game's message (serverTakeMessage), its relays delivered by their kind.
void serverTakeWebSocketMessage(Server* server, int game);

// The WebSocket game went (its connection closed): it leaves the lobby and
// its slot is free.
void serverWebSocketWent(Server* server, int game);

// Closes the WebSocket games that said nothing in time or read nothing.
void serverCheckWebSockets(Server* server, Millis now);

// Drops the games on ENet that said nothing within kFirstMessageWithin of
// connecting, as a WebSocket's: a game speaks at once, and one that does not
// would hold its slot for as long as it acknowledges.
void serverCheckEnetGames(Server* server, Millis now);
