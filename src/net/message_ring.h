#pragma once
// The page's WebSocket hands over each message as the browser gets it,
// between two frames; the ring keeps them, in order, until the link takes
// them on its next frame. Bounded and allocated once with the link: at most
// kRingSlots messages of at most kMessageMax bytes. What the browser hands
// over is untrusted and only looked at here for its size and type: a text
// message, an empty one, one longer than any lobby message, and one that
// finds the ring full are dropped and the reason returned; the bytes of the
// others are read later by the lobby's reader (meet/message.h).

#include <cstddef>
#include <cstdint>

#include "meet/message.h"

// Half a second of a match's messages at 60 frames a second, and more.
constexpr std::uint32_t kRingSlots = 128;

enum class RingDrop : std::uint8_t {
    kNone,
    kText,   // a text message: the lobby speaks binary only
    kEmpty,  // no bytes at all
    kLong,   // more than kMessageMax bytes
    kFull,   // the ring is full: the link has not taken its messages for too long
};

struct MessageRing {
    std::uint32_t first;  // the slot taken next
    std::uint32_t count;
    std::uint16_t sizes[kRingSlots];
    std::uint8_t bytes[kRingSlots][kMessageMax];
};

// Keeps a copy of one message, or says why not.
RingDrop ringPut(MessageRing* ring, const std::uint8_t* bytes, std::size_t size, bool text);

// The oldest message, out of the ring: false when there is none. Its bytes
// stay where they are until the next ringPut.
bool ringTake(MessageRing* ring, const std::uint8_t** bytes, std::size_t* size);

void ringClear(MessageRing* ring);
