/*
 * Queues whole messages in a ring the caller supplies, each behind a two-byte size, low byte
 * first, and hands them back oldest first. A push writes at head plus used, a pop moves head on,
 * and both change used and count together, so the two always describe the same messages.
 */
#include "lobby/outbox.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kSizeBytes = 2;

// The ring's bytes from `at` on, in at most two pieces where it wraps.
void copyIn(Outbox* box, std::size_t at, const std::uint8_t* bytes, std::size_t size) {
    // Positions may run past the end and are reduced here. Two bytes at 16383 put one in the last
    // place and one at ring[0]; without a wrap the second copy is of zero bytes.
    at %= kOutboxBytes;
    const std::size_t first = std::min(size, kOutboxBytes - at);
    std::memcpy(box->ring + at, bytes, first);
    std::memcpy(box->ring, bytes + first, size - first);
}

void copyOut(const Outbox& box, std::size_t at, std::uint8_t* out, std::size_t size) {
    at %= kOutboxBytes;
    const std::size_t first = std::min(size, kOutboxBytes - at);
    std::memcpy(out, box.ring + at, first);
    std::memcpy(out + first, box.ring, size - first);
}

}  // namespace

Outbox outboxOn(std::uint8_t* ring) {
    return Outbox{ring, 0, 0, 0};
}

bool outboxPush(Outbox* box, const std::uint8_t* bytes, std::size_t size, Urgency urgency) {
    if (size == 0 || size > kMessageMax) {
        return false;
    }
    const bool relay = urgency == Urgency::kRelay;
    const std::size_t room = relay ? kOutboxBytes - kOutboxReserve : kOutboxBytes;
    // A relay of 100 bytes needs 102, so it fits while used is at most 15770. Replies already
    // queued count towards the relays' message limit too.
    if (box->used + kSizeBytes + size > room || (relay && box->count >= kOutboxMessages)) {
        return false;
    }
    const std::uint8_t length[kSizeBytes] = {static_cast<std::uint8_t>(size & 0xff),
                                             static_cast<std::uint8_t>(size >> 8)};
    const std::size_t tail = box->head + box->used;
    copyIn(box, tail, length, kSizeBytes);
    copyIn(box, tail + kSizeBytes, bytes, size);
    box->used += kSizeBytes + size;
    ++box->count;
    return true;
}

std::size_t outboxPop(Outbox* box, std::uint8_t* out) {
    if (box->count == 0) {
        return 0;
    }
    std::uint8_t length[kSizeBytes];
    copyOut(*box, box->head, length, kSizeBytes);
    // A size of 300 was stored as 44 and 1, and comes back as 44 + 256.
    const std::size_t size = length[0] | static_cast<std::size_t>(length[1]) << 8;
    copyOut(*box, box->head + kSizeBytes, out, size);
    box->head = (box->head + kSizeBytes + size) % kOutboxBytes;
    box->used -= kSizeBytes + size;
    --box->count;
    return size;
}
