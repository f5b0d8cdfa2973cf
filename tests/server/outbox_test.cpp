// A WebSocket game's outbox: whole messages out in the order they went in,
// across the ring's end; relays stop at kOutboxMessages or at the bytes
// left beside the reserve, which the lobby's replies may still take.

#include "lobby/outbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Box {
    // Must stay declared before box: members are initialised in declaration order, and box is
    // built from this pointer.
    std::unique_ptr<std::uint8_t[]> ring{new std::uint8_t[kOutboxBytes]};
    Outbox box = outboxOn(ring.get());
};

// The bytes follow from size and seed alone, so a test can rebuild what it expects instead of
// keeping a copy. They wrap at 256: seed 250 gives 250, 1, 8.
std::vector<std::uint8_t> message(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> m(size);
    for (std::size_t k = 0; k < size; ++k) {
        m[k] = static_cast<std::uint8_t>(seed + k * 7);
    }
    return m;
}

std::vector<std::uint8_t> pop(Outbox* box) {
    std::uint8_t out[kMessageMax];
    const std::size_t size = outboxPop(box, out);
    return std::vector<std::uint8_t>(out, out + size);
}

TEST(Outbox, GivesBackWholeMessagesInOrderAcrossTheRingsEnd) {
    Box b;
    // Sizes that do not divide the ring, so messages and sizes straddle its end.
    std::size_t pushed = 0;
    std::size_t popped = 0;
    for (int round = 0; round < 200; ++round) {
        // The added 1 keeps the size above zero, which the outbox refuses. Round 3 pushes 112
        // bytes.
        const auto m = message(1 + (round * 37) % kMessageMax, static_cast<std::uint8_t>(round));
        ASSERT_TRUE(outboxPush(&b.box, m.data(), m.size(), Urgency::kRelay)) << round;
        ++pushed;
        // Every third round pushes without popping, so a backlog builds up and the ring is not
        // simply emptied each time.
        if (round % 3 != 0) {
            const auto back = pop(&b.box);
            // Each round pushes one message, so the number popped so far is also the round that
            // pushed the next one out.
            const auto want =
                message(1 + (popped * 37) % kMessageMax, static_cast<std::uint8_t>(popped));
            ASSERT_EQ(back, want) << popped;
            ++popped;
        }
        // Draining to half the ring leaves room for the next round's push, which must succeed.
        while (b.box.used > kOutboxBytes / 2) {
            ASSERT_EQ(pop(&b.box),
                      message(1 + (popped * 37) % kMessageMax, static_cast<std::uint8_t>(popped)));
            ++popped;
        }
    }
    while (!outboxEmpty(b.box)) {
        ASSERT_EQ(pop(&b.box),
                  message(1 + (popped * 37) % kMessageMax, static_cast<std::uint8_t>(popped)));
        ++popped;
    }
    EXPECT_EQ(popped, pushed);
    EXPECT_TRUE(pop(&b.box).empty());
    // The size stored with each message has to be given back too, or this would not return to
    // zero.
    EXPECT_EQ(b.box.used, 0u);
}

TEST(Outbox, RelaysStopAtTheirBoundsRepliesTakeTheReserve) {
    struct Case {
        const char* what;
        std::size_t size;
        std::size_t relaysTaken;
    };
    const Case cases[] = {
        {"small relays stop at the count", 20, kOutboxMessages},
        {"large relays stop at the bytes", kMessageMax,
         (kOutboxBytes - kOutboxReserve) / (2 + kMessageMax)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Box b;
        const auto m = message(c.size, 1);
        std::size_t taken = 0;
        // Runs until the first refusal; the assertion inside ends it if no bound ever holds.
        while (outboxPush(&b.box, m.data(), m.size(), Urgency::kRelay)) {
            ++taken;
            ASSERT_LE(taken, kOutboxMessages);
        }
        EXPECT_EQ(taken, c.relaysTaken);
        // The room's closing still gets in.
        const auto closed = message(2, 8);
        // In the first case the count is already at kOutboxMessages, so that bound must not apply
        // to replies.
        EXPECT_TRUE(outboxPush(&b.box, closed.data(), closed.size(), Urgency::kReply));
        EXPECT_LE(b.box.used, kOutboxBytes);
    }
    Box b;
    const auto m = message(kMessageMax + 1, 1);
    // Urgency does not lift the limits on a single message: too large or empty is refused even as
    // a reply, and nothing is left behind.
    EXPECT_FALSE(outboxPush(&b.box, m.data(), m.size(), Urgency::kReply));
    EXPECT_FALSE(outboxPush(&b.box, m.data(), 0, Urgency::kReply));
    EXPECT_TRUE(outboxEmpty(b.box));
}

}  // namespace
