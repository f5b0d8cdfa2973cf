#pragma once
// The lobby server over ENet: one UDP port, one ENet peer per game. It turns
// what games send into the lobby's calls (server/lobby.h) and answers at
// once; it logs one line per event (a room opened, joined, closed, a game
// refused and why) and counts everything it drops.
//
// It sends nothing to a sender that has not connected: ENet answers a
// connection request with a shorter acknowledgement, and the lobby's replies
// go to connected games only, so the server cannot be used to multiply
// traffic towards a forged address.

#include <enet/enet.h>

#include <cstdint>
#include <cstdio>

#include "server/lobby.h"

constexpr int kSpareSlots = 8;   // ENet peers beyond the games limit, to tell them "full"
constexpr int kMaxSlots = 4000;  // ENet numbers its peers in 12 bits
// Packets queued for one game beyond what ENet has in flight: a game that
// stops acknowledging while the other keeps relaying reliably would make the
// server hold them for as long as it lingers. Two seconds of inputs; the rest
// is dropped.
constexpr std::size_t kRelayBacklogMax = 128;

struct ServerOptions {
    const char* address;  // null: every interface
    std::uint16_t port;
    LobbyLimits limits;
};

struct Server {
    ENetHost* host;
    Lobby lobby;
    std::FILE* log;    // one line per event; null for none
    Millis expiryDue;  // when waiting rooms are next checked for their time
    Message in;        // the message being handled
    std::uint8_t out[kMessageMax];
};

// Reads the command line (--port N, --address A, --rooms N, --games N,
// --games-per-address N, --packets-per-second N, --failed-codes-per-minute N).
// False with a line in error[size] when an option is unknown or out of range.
bool readServerOptions(int argc, const char* const* argv, ServerOptions* options, char* error,
                       std::size_t size);

// Opens the port and allocates the tables. False when the port cannot be
// opened.
bool serverStart(Server* server, const ServerOptions& options, RandomSource random, std::FILE* log);

// The port the server listens on (useful when asked for port 0).
std::uint16_t serverPort(const Server& server);

// Waits for traffic up to `waitMs`, handles everything that arrived, closes
// expired rooms and sends what is due.
void serverPass(Server* server, Millis waitMs);

// One line of every count.
void serverPrintCounts(const Server& server, std::FILE* out);

// Tells every game the server goes, and closes.
void serverStop(Server* server);
