#pragma once
// The lobby server on one port number: UDP for games on ENet, TCP for the
// rest, HTTP (the page's files, /metrics) and games in a browser on a
// WebSocket at /lobby, through libwebsockets, over TLS when given a
// certificate. One loop serves both: libwebsockets polls ENet's socket beside
// its own and a timer a few milliseconds apart gives ENet its resends and
// timeouts. It turns what games send into the lobby's calls
// (server/lobby.h) and answers at once, whatever the transport; it logs one
// line per event (a room opened, joined, closed, a game refused and why) and
// counts everything it drops.
//
// It sends nothing to a UDP sender that has not connected: ENet answers a
// connection request with a shorter acknowledgement, and the lobby's replies
// go to connected games only, so the server cannot be used to multiply
// traffic towards a forged address.
//
// A game is a slot of the lobby: [0, enetSlots) are ENet's peers, the rest
// WebSockets. Everything a WebSocket game can make the server hold is
// bounded: its message being received (kMessageMax), its outbox (outbox.h),
// the connections from its address, its time to say something.
//
// Watchers are games too, on either transport. Each pass hands every watcher
// what it lacks of its room's record, only while its own queue is short
// (kWatcherQueueMax), so the server never queues more for a watcher that
// reads slowly or not at all; one that takes nothing for kUnreadMax while
// it lacks something is dropped.

#include <enet/enet.h>
#include <libwebsockets.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "server/lobby.h"
#include "server/outbox.h"

constexpr int kSpareSlots = 8;   // games beyond the limit on each transport, to tell them "full"
constexpr int kMaxSlots = 4000;  // ENet numbers its peers in 12 bits
// Packets queued for one game beyond what ENet has in flight: a game that
// stops acknowledging while the other keeps relaying reliably would make the
// server hold them for as long as it lingers. Two seconds of inputs; the rest
// is dropped.
constexpr std::size_t kRelayBacklogMax = kOutboxMessages;

// TCP connections beyond the WebSocket games: a browser fetching the page, a
// scrape of /metrics. Per address, beyond --games-per-address, for a browser
// fetching the page's files side by side.
constexpr int kSpareConnections = 32;
constexpr int kSpareConnectionsPerAddress = 8;
constexpr Millis kFirstMessageWithin = 5000;  // a WebSocket that says nothing is closed
constexpr Millis kUnreadMax = 10000;  // as ENet's silence: a game that reads nothing is closed
constexpr int kPiecesMax = 64;        // deliveries of one WebSocket message, however framed
constexpr std::size_t kAnswerMax = 16 * 1024;  // an answer written at once: /metrics, an error
// Messages on their way to one watcher, queued or sent and not yet
// acknowledged, beyond which the server hands it nothing more for now: 8 kB
// at most, a few round trips' worth for a watcher catching up.
constexpr std::size_t kWatcherQueueMax = 8;

struct ServerOptions {
    const char* address;  // null: every interface
    std::uint16_t port;   // UDP and TCP alike
    LobbyLimits limits;
    const char* site;  // the page's folder, or null
    const char* cert;  // TLS: both or neither
    const char* key;
};

// What the TCP side counts, beside the lobby's own counts.
struct WebCounts {
    std::uint32_t requests;            // HTTP requests answered
    std::uint32_t files;               // files of the page served
    std::uint32_t gzipped;             // of them, as their .gz sibling
    std::uint32_t missing;             // 404
    std::uint32_t forbidden;           // 403: a path refused, a folder, a link out
    std::uint32_t otherMethod;         // 405: not GET or HEAD
    std::uint32_t connectionsRefused;  // closed at once: too many, or too many from one address
    std::uint32_t upgradesRefused;     // a WebSocket elsewhere than /lobby, or no game slot
    std::uint32_t wsGames;             // WebSocket games that came
    std::uint32_t wsOversized;         // closed for a message over kMessageMax
    std::uint32_t wsText;              // closed for a text message
    std::uint32_t wsPieces;            // closed for a message in more than kPiecesMax pieces
    std::uint32_t wsSilent;            // closed for saying nothing within kFirstMessageWithin
    std::uint32_t wsUnread;            // closed for reading nothing within kUnreadMax
};

// A game on a WebSocket.
struct WsGame {
    bool used;
    lws* wsi;       // its connection (null in the fuzz target's games)
    Endpoint from;  // its address and TCP port, for the log
    bool closing;   // refused, or the server goes: closed once its outbox is written
    bool killed;    // being closed for what it did
    bool spoke;     // a whole message came from it
    Millis openedAt;
    Millis waitingSince;  // its outbox holds something unwritten since
    Outbox outbox;
    std::uint8_t* incoming;  // kMessageMax bytes: the message being received
    std::size_t incomingSize;
    int pieces;
};

// One TCP connection, HTTP or WebSocket.
struct Connection {
    bool open;
    Endpoint from;
    int game;  // index in Server::ws once a WebSocket game, else -1
};

struct ConnectionsFrom {
    std::uint32_t host;
    int count;
};

struct Server;
struct ServerTimer {
    lws_sorted_usec_list_t sul;  // first: the timer's callback finds the server from it
    Server* server;
};

struct Server {
    ENetHost* host;
    Lobby lobby;
    std::FILE* log;     // one line per event; null for none
    Millis expiryDue;   // when waiting rooms are next checked for their time
    Message in;         // the message being handled
    Message toWatcher;  // the message being handed to a watcher
    std::uint8_t out[kMessageMax];
    int enetSlots;  // lobby slots [0, enetSlots) are ENet's peers, the rest WebSockets
    bool stopping;  // the loop is being taken down: games leave without a word

    lws_context* context;
    lws_vhost* vhost;
    int listening;         // the TCP port's listening socket, or -1
    lws* listenWatch;      // that socket as libwebsockets polls it
    Millis acceptResumes;  // out of descriptors: when accepting goes on, 0 when it does
    lws* enetWatch;        // ENet's socket as libwebsockets polls it
    ServerTimer tick;      // ENet's service, expiry, the WebSocket games' clocks
    ServerTimer wake;      // ends a serverPass
    bool tls;
    bool hasSite;
    char siteRoot[PATH_MAX];  // resolved, without a final slash
    std::vector<WsGame> ws;
    std::unique_ptr<std::uint8_t[]> wsBytes;  // the games' outboxes and incoming messages
    std::vector<Connection> connections;
    std::vector<ConnectionsFrom> connectionsFrom;
    int connectionsOpen;
    int connectionsPerAddress;
    WebCounts web;
    std::uint8_t frame[LWS_PRE + kMessageMax];  // a message on its way to a WebSocket
    std::uint8_t answer[LWS_PRE + kAnswerMax];
    char failure[320];  // why serverStart failed
};

// Reads the command line (--port N, --address A, --rooms N, --games N,
// --games-per-address N, --packets-per-second N, --failed-codes-per-minute N,
// --watchers N, --site DIR, --cert FILE, --key FILE). False with a line in error[size]
// when an option is unknown or out of range, or a certificate comes without
// its key.
bool readServerOptions(int argc, const char* const* argv, ServerOptions* options, char* error,
                       std::size_t size);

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

// The seams below are what the loop calls; tests and the fuzz target call
// them without a socket.

// Allocates the tables for `enetSlots` games on ENet and as many on
// WebSockets, without opening anything.
void serverInitTables(Server* server, const LobbyLimits& limits, int enetSlots, RandomSource random,
                      std::FILE* log);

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

// Hands each watcher what it lacks of its room's record, as far as its queue
// takes; drops a watcher whose queue has taken nothing for kUnreadMax while
// it lacked something.
void serverHandOn(Server* server, Millis now);

// A WebSocket game came from `from`: the index of its WsGame, or -1 when no
// slot is free. Connected to the lobby, or refused (it then hears why and is
// closed once told).
int serverWebSocketCame(Server* server, lws* wsi, Endpoint from);

// The WebSocket game went (its connection closed): it leaves the lobby and
// its slot is free.
void serverWebSocketWent(Server* server, int game);

// How one delivery of a WebSocket message's bytes ends.
enum class WsPiece : std::uint8_t {
    kMore,       // the message goes on
    kWhole,      // incoming holds a whole message
    kOversized,  // over kMessageMax: close it
    kText,       // a text message: close it
    kTooMany,    // more than kPiecesMax deliveries: close it
};

// Adds one delivery to the message being received.
WsPiece wsTakePiece(WsGame* game, const std::uint8_t* bytes, std::size_t size, bool first,
                    bool final, bool binary);

// The whole message the WebSocket game has in `incoming`, taken as any
// game's message (serverTakeMessage), its relays delivered by their kind.
void serverTakeWebSocketMessage(Server* server, int game);

// The next message waiting for the WebSocket game, into server->frame after
// LWS_PRE; its size, 0 when none.
std::size_t serverNextForWebSocket(Server* server, int game);
