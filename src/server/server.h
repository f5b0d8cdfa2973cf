#pragma once
// The lobby server on one port number: UDP for games on ENet (enet_side.h),
// TCP for the rest (web.h): HTTP (the page's files, /metrics) and games in a
// browser on a WebSocket at /lobby, over TLS when given a certificate. It
// turns what games send into the lobby's calls (games.h, lobby/lobby.h) and
// answers at once, whatever the transport; it logs one line per event (a
// room opened, joined, closed, a game refused and why), each address within
// its budget of lines (log_budget.h), and counts everything it drops
// (counts.h).
//
// One loop, serverPass, drives both transports in turn: a turn of
// libwebsockets, which polls ENet's socket beside its own and only notes
// that it has something; then ENet's events, taken one by one; then, every
// few milliseconds, the clocks: ENet's resends and timeouts, rooms that
// expire, games that say or read nothing. Neither transport calls up into
// the loop: ENet is asked for its events, and libwebsockets hands its games'
// doings to the WebListener the loop gave it.
//
// A game is a slot of the lobby: [0, enetSlots) are ENet's peers, the rest
// WebSockets.

#include <cstdint>
#include <cstdio>

#include "lobby/lobby.h"
#include "server/enet_side.h"
#include "server/log_budget.h"
#include "server/options.h"
#include "server/web.h"

struct Server {
    Lobby lobby;
    EnetSide enet;
    WebSide web;
    int enetSlots;   // lobby slots [0, enetSlots) are ENet's peers, the rest WebSockets
    std::FILE* log;  // one line per event; null for none
    // Each address' lines in the log.
    LogBudgets logBudgets;
    Millis expiryDue;   // when waiting rooms are next checked for their time
    Millis tickDue;     // when the clocks next run
    bool stopping;      // the loop is being taken down: games leave without a word
    char failure[320];  // why serverStart failed
};

// Opens the port, UDP and TCP, and allocates the tables. False with a line
// in server->failure when the port cannot be opened, the site is no folder
// or the certificate or key do not load.
bool serverStart(Server* server, const ServerOptions& options, RandomSource random, std::FILE* log);

// The port the server listens on, UDP and TCP alike (useful when asked for
// port 0).
std::uint16_t serverPort(const Server& server);

// Waits for traffic up to `waitMs`, handles everything that arrived, closes
// expired rooms and sends what is due.
void serverPass(Server* server, Millis waitMs);

// One line of every count.
void serverPrintCounts(const Server& server, std::FILE* out);

// Every count in Prometheus' text format into out[size]; its length.
std::size_t serverWriteMetrics(const Server& server, char* out, std::size_t size);

// Tells every game the server goes, and closes.
void serverStop(Server* server);

// Allocates the tables for `enetSlots` games on ENet and as many as the
// limits ask on WebSockets, without opening anything: the tests and the
// fuzz target then play games through games.h without a socket.
void serverInitTables(Server* server, const LobbyLimits& limits, int enetSlots, RandomSource random,
                      std::FILE* log);
