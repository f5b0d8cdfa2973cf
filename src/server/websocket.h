#pragma once
// One game on a WebSocket: the message it is sending, in pieces as they
// come, and the outbox of what it has yet to be written (lobby/outbox.h).
// Everything such a game can make the server hold is bounded: its message
// being received (kMessageMax), its outbox, what the kernel holds for it
// (send_queue.h), its time to say something.

#include <libwebsockets.h>

#include <cstddef>
#include <cstdint>

#include "lobby/outbox.h"
#include "platform/clock.h"

constexpr Millis kFirstMessageWithin = 5000;  // a WebSocket that says nothing is closed
constexpr Millis kUnreadMax = 10000;  // as ENet's silence: a game that reads nothing is closed
constexpr int kPiecesMax = 64;        // deliveries of one WebSocket message, however framed

struct WsGame {
    bool used;
    lws* wsi;       // its connection (null in the fuzz target's games)
    Endpoint from;  // its address and TCP port, for the log
    bool closing;   // refused, or the server goes: closed once its outbox is written
    bool killed;    // being closed for what it did
    bool spoke;     // a whole message came from it
    Millis openedAt;
    Millis waitingSince;  // its outbox holds something unwritten since
    bool stuck;           // the kernel holds bytes for it that it does not take
    Millis stuckSince;    // since then
    std::uint64_t acked;  // bytes it took in all, as last noted
    Outbox outbox;
    std::uint8_t* incoming;  // kMessageMax bytes: the message being received
    std::size_t incomingSize;
    int pieces;
};

// A game's place on its share of the bytes: the outbox's ring (kOutboxBytes),
// then its incoming message (kMessageMax).
constexpr std::size_t kWsGameBytes = kOutboxBytes + kMessageMax;
WsGame wsGameOn(std::uint8_t* bytes);

// The free game takes a WebSocket that came from `from` at `now`.
void wsOpen(WsGame* game, lws* wsi, Endpoint from, Millis now);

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

// Queues a message for the game, its connection asked to write unless
// `quiet`; false when it was dropped.
bool wsQueue(WsGame* game, const std::uint8_t* bytes, std::size_t size, Urgency urgency, Millis now,
             bool quiet);

// The next message waiting for the game into out (kMessageMax bytes); its
// size, 0 when none.
std::size_t wsNext(WsGame* game, std::uint8_t* out, Millis now);

// What the kernel holds for the game's connection at `now` (send_queue.h):
// `queued` bytes not yet taken, `acked` taken in all. A game that takes
// nothing while bytes wait for it is stuck from then on.
void wsNoteSendQueue(WsGame* game, std::uint32_t queued, std::uint64_t acked, Millis now);

// Closed once what is queued for it is written.
void wsCloseWhenTold(WsGame* game);

// Closed for what it did, without a word.
void wsKill(WsGame* game);

// Why the game is to be closed at `now`: it said nothing in time, or read
// nothing for kUnreadMax while its outbox or its kernel queue held bytes.
enum class WsOverdue : std::uint8_t { kNo, kSilent, kUnread };
WsOverdue wsOverdue(const WsGame& game, Millis now);

// Its connection went: the game is free.
void wsFree(WsGame* game);
