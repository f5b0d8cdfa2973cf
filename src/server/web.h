#pragma once
// The server's TCP side, through libwebsockets: the page's files and
// /metrics over HTTP (http.h), games in a browser on a WebSocket at /lobby
// (websocket.h), over TLS when given a certificate (tls.h), each connection
// kept or closed at once (admission.h). The loop turns it (webTurn) beside
// ENet: libwebsockets polls ENet's socket beside its own, and only notes
// when it has something, for the loop to take.
//
// It knows nothing of rooms: what its games do goes to a WebListener the
// loop hands it at start, which answers through the functions below.

#include <libwebsockets.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "server/admission.h"
#include "server/counts.h"
#include "server/site.h"
#include "server/websocket.h"

// TCP connections beyond the WebSocket games: a browser fetching the page, a
// scrape of /metrics. Per address, beyond the games from one address, for a
// browser fetching the page's files side by side.
constexpr int kSpareConnections = 32;
constexpr int kSpareConnectionsPerAddress = 8;
constexpr Millis kBeatMs = 5;                  // the longest a turn waits
constexpr std::size_t kAnswerMax = 16 * 1024;  // an answer written at once: /metrics, an error

// What the TCP side's games do, handed to whoever runs it, game by game
// (an index in WebSide::games).
struct WebListener {
    void* owner;
    void (*came)(void* owner, int game);  // its WebSocket opened: connected, or refused
    void (*said)(void* owner, int game, const std::uint8_t* bytes, std::size_t size);
    void (*oversized)(void* owner, int game);  // a message over kMessageMax: it is closed
    void (*went)(void* owner, int game);       // it closes: its slot is freed after this
    // /metrics' text into out[size]; its length.
    std::size_t (*metrics)(const void* owner, char* out, std::size_t size);
};

// A timer of libwebsockets' loop, which ends the turn it falls in.
struct WebTimer {
    lws_sorted_usec_list_t sul;  // first: the timer's callback finds the context from it
    lws_context* context;
};

struct WebSide {
    WebListener listener;
    lws_context* context;
    lws_vhost* vhost;
    int listening;         // the TCP port's listening socket, or -1
    lws* listenWatch;      // that socket as libwebsockets polls it
    Millis acceptResumes;  // out of descriptors: when accepting goes on, 0 when it does
    lws* enetWatch;        // ENet's socket as libwebsockets polls it
    bool enetWaiting;      // ENet's socket has something: for the loop to take
    WebTimer wake;         // ends a turn
    WebTimer beat;         // every few milliseconds, so that no turn sleeps longer
    bool tls;
    bool stopping;  // the server goes: its games are told so as they close
    bool hasSite;
    char siteRoot[PATH_MAX];  // resolved, without a final slash
    SiteTags tags;            // the page's files' tags, kept between requests
    std::vector<WsGame> games;
    std::unique_ptr<std::uint8_t[]> gameBytes;  // the games' outboxes and incoming messages
    Admission admission;
    int draining;  // connections libwebsockets closed whose bytes still go out
    WebCounts counts;
    std::uint8_t frame[LWS_PRE + kMessageMax];  // a message on its way to a WebSocket
    std::uint8_t answer[LWS_PRE + kAnswerMax];
};

// Allocates `wsSlots` WebSocket games and the connections beside them,
// `perAddress` games from one address; opens nothing.
void webInit(WebSide* web, int wsSlots, int perAddress, WebListener listener);

// Checks the site's folder (null: none) and the certificate, makes the
// libwebsockets context. False with a line in failure[size].
bool webPrepare(WebSide* web, const char* site, const char* cert, const char* key, char* failure,
                std::size_t size);

// Listens on TCP `port` of `address` (null: every interface) and polls
// ENet's socket `enetSocket` beside it. False with a line in failure[size].
bool webListen(WebSide* web, const char* address, std::uint16_t port, int enetSocket, char* failure,
               std::size_t size);

// One turn: waits for traffic up to waitMs (at least a millisecond, at most
// kBeatMs), then answers what came.
void webTurn(WebSide* web, Millis waitMs);

// A free game for a WebSocket that came, taken; its index or -1.
int webTakeGame(WebSide* web, lws* wsi, Endpoint from);

// Queues a message for a WebSocket game; false when it was dropped.
bool webQueue(WebSide* web, int game, const std::uint8_t* bytes, std::size_t size, Urgency urgency);

// The connections libwebsockets closed whose bytes went out, or that read
// nothing of them for a while (reset), gone, and their addresses' places
// free.
void webDrain(WebSide* web, Millis now);

// Closes the connections whose first request's headers did not come whole
// within five seconds of their coming, however they trickle in (the time
// counts from the connection, whatever libwebsockets' own timers do), and
// those that took nothing of what waits for them in the kernel for a while
// (a download never read: reset, counted unread).
void webJudgeConnections(WebSide* web, Millis now);

// Each WebSocket game's kernel queue noted (wsNoteSendQueue), for judging
// one that reads nothing.
void webNoteSendQueues(WebSide* web, Millis now);

// Accepting goes on once its rest is over.
void webResumeAccepting(WebSide* web, Millis now);

// Tells every WebSocket game the server goes, and closes every connection
// and the context.
void webStop(WebSide* web);
