/*
 * Keeps messages first in, first out in a fixed circle of slots: a put writes just past the
 * newest, a take moves first on, and no kept bytes shift.
 */
#include "net/message_ring.h"

#include <cstring>

RingDrop ringPut(MessageRing* ring, const std::uint8_t* bytes, std::size_t size, bool text) {
    if (text) {
        return RingDrop::kText;
    }
    if (size == 0 || bytes == nullptr) {
        return RingDrop::kEmpty;
    }
    if (size > kMessageMax) {
        return RingDrop::kLong;
    }
    if (ring->count >= kRingSlots) {
        return RingDrop::kFull;
    }
    // Wraps past the last slot: with first 126 and count 3, 129 % 128 gives slot 1.
    const std::uint32_t slot = (ring->first + ring->count) % kRingSlots;
    std::memcpy(ring->bytes[slot], bytes, size);
    ring->sizes[slot] = static_cast<std::uint16_t>(size);
    ++ring->count;
    return RingDrop::kNone;
}

bool ringTake(MessageRing* ring, const std::uint8_t** bytes, std::size_t* size) {
    if (ring->count == 0) {
        return false;
    }
    const std::uint32_t slot = ring->first % kRingSlots;
    *bytes = ring->bytes[slot];
    *size = ring->sizes[slot];
    ring->first = (slot + 1) % kRingSlots;
    --ring->count;
    return true;
}

void ringClear(MessageRing* ring) {
    // The old bytes can stay: with count 0 none of them can be taken.
    ring->first = 0;
    ring->count = 0;
}
