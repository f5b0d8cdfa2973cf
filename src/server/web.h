#pragma once
// The server's TCP side and its loop (web.cpp), as server.cpp calls it, and
// what web.cpp calls back in server.cpp.

#include "server/server.h"

// Allocates the WebSocket games' and the connections' tables.
void webInitTables(Server* server, const LobbyLimits& limits, int wsSlots);

// Checks the site's folder and the certificate, makes the libwebsockets
// context. False with server->failure.
bool webPrepare(Server* server, const ServerOptions& options);

// Listens on TCP `port`, adopts ENet's socket into the loop and starts its
// timer. False with server->failure when the port is taken.
bool webListen(Server* server, const ServerOptions& options, std::uint16_t port);

// One turn of the loop, waiting up to waitMs.
void webPass(Server* server, Millis waitMs);

// Queues a message for a WebSocket game; false when it was dropped.
bool webQueue(Server* server, int game, const std::uint8_t* bytes, std::size_t size,
              Urgency urgency);

// A free WsGame for a WebSocket that came, or -1.
int webTakeGame(Server* server, lws* wsi, Endpoint from);

// The game is closed once what is queued for it is written.
void webCloseWhenTold(Server* server, int game);

// Closes the WebSocket games that said nothing in time or read nothing.
void webCheckGames(Server* server, Millis now);

// Closes the game's WebSocket for what it did, without a word.
void webKill(Server* server, int game);

// Closes every connection and the context.
void webStop(Server* server);

// In server.cpp: everything ENet has, handled; the timer's work.
void serverServiceEnet(Server* server);
void serverTick(Server* server);
