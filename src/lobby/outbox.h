#pragma once
// What the server has yet to write to one game on a WebSocket: whole lobby
// messages in a ring of bytes the server hands it once, at start-up. A game
// that reads slowly fills it and the relays beyond it are dropped (the
// server's backlog count), as ENet's queue is bounded for a game on UDP; the
// lobby's own replies (opened, peer, refused, closed) keep a reserve of their
// own, so a full queue of relays never hides the room's closing.

#include <cstddef>
#include <cstdint>

#include "meet/message.h"

constexpr std::size_t kOutboxMessages = 128;  // relays waiting, two seconds of inputs
constexpr std::size_t kOutboxBytes = 16 * 1024;
constexpr std::size_t kOutboxReserve = 512;  // bytes only the lobby's replies may take

struct Outbox {
    std::uint8_t* ring;  // kOutboxBytes, not owned
    std::size_t head;    // where the oldest message starts
    std::size_t used;    // bytes held, two of size before each message
    std::size_t count;   // messages held
};

enum class Urgency : std::uint8_t {
    kRelay,  // dropped when the queue is full
    kReply,  // the lobby's own answer: may take the reserve
};

Outbox outboxOn(std::uint8_t* ring);

// Queues one message of 1 to kMessageMax bytes; false when it does not fit.
bool outboxPush(Outbox* box, const std::uint8_t* bytes, std::size_t size, Urgency urgency);

// Copies the oldest message into out (kMessageMax bytes) and removes it;
// returns its size, 0 when the queue is empty.
std::size_t outboxPop(Outbox* box, std::uint8_t* out);

inline bool outboxEmpty(const Outbox& box) {
    return box.count == 0;
}
