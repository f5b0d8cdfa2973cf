#pragma once
// Everything the server counts, in one place: what its TCP side counts here,
// the lobby's own counts (lobby/lobby.h), and the one line and the /metrics
// page that show them all. The reasons a game is refused or a room closes
// take their words from meet/reasons.h, the reasons a message is dropped
// from one table in counts.cpp, so the log, the line and /metrics agree.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "lobby/lobby.h"
#include "server/enet_side.h"

// What the TCP side counts, beside the lobby's own counts.
struct WebCounts {
    std::uint32_t requests;            // HTTP requests answered
    std::uint32_t files;               // files of the page served
    std::uint32_t gzipped;             // of them, as their .gz sibling
    std::uint32_t notModified;         // 304: the browser's copy, by its tag, is the file
    std::uint32_t missing;             // 404
    std::uint32_t forbidden;           // 403: a path refused, a folder, a link out
    std::uint32_t otherMethod;         // 405: not GET or HEAD
    std::uint32_t headTooLarge;        // 431: a request's head beyond kHeadBytes, then closed
    std::uint32_t httpSlow;            // closed without a request's headers in time
    std::uint32_t connectionsRefused;  // closed at once: too many, or too many from one address
    std::uint32_t tcpUnread;           // reset: closed, and what was sent left unread
    std::uint32_t upgradesRefused;     // a WebSocket elsewhere than /lobby, or no game slot
    std::uint32_t wsGames;             // WebSocket games that came
    std::uint32_t wsOversized;         // closed for a message over kMessageMax
    std::uint32_t wsText;              // closed for a text message
    std::uint32_t wsPieces;            // closed for a message in more than kPiecesMax pieces
    std::uint32_t wsSilent;            // closed for saying nothing within kFirstMessageWithin
    std::uint32_t wsUnread;            // closed for reading nothing within kUnreadMax
};

// What the counts are read from.
struct ServerFigures {
    const Lobby& lobby;
    const WebCounts& web;
    int connectionsOpen;      // TCP connections now, draining ones too
    int connectionsDraining;  // closed, their last bytes going out
    int enetSlots;            // lobby slots [0, enetSlots) are ENet's peers, the rest WebSockets
    const EnetCounts& enet;
    int halfOpen;  // ENet's connections half open now
    // Lines of the log held back past their address' budget.
    std::uint64_t logHeldBack;
};

// One line of every count.
void printCounts(const ServerFigures& figures, std::FILE* out);

// Every count in Prometheus' text format into out[size]; its length.
std::size_t writeMetrics(const ServerFigures& figures, char* out, std::size_t size);
