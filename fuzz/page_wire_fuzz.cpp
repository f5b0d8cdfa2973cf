// What the page's WebSocket hands over is untrusted: messages of any size,
// binary or text, as many as the browser delivers between two frames. Each
// goes into the ring the page's wire keeps them in and, at the frames the
// input chooses, out of it through the lobby's reader into a link at the
// server, as the page's wire does (net/link.h), a player's or a watcher's.
// The ring must stay within its slots, every message refused must be
// counted, the link must end in a state it can be in, and a watcher's feed
// must hold its ticks in order after its start.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/link.h"
#include "net/watch.h"

namespace {

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

WatchFeed feed;

// Where the link stands when the messages come, from the input's first byte.
void placeLink(NetLink* link, std::uint8_t how) {
    linkOpen(link, "127.0.0.1", kLobbyPort, makeVersions(1, "1.1.0"));
    link->hosting = (how & 1) != 0;
    link->meeting.atServer = true;
    switch ((how >> 1) % 5) {
        case 0:
            link->state = LinkState::kMeeting;
            break;
        case 1:
            link->meeting.introduced = true;
            link->state = link->hosting ? LinkState::kListening : LinkState::kConnecting;
            break;
        case 2:
            link->meeting.introduced = true;
            link->way = Way::kRelayed;
            link->state = LinkState::kHandshake;
            break;
        case 3:
            feedClear(&feed);
            link->hosting = false;
            link->meeting.watching = true;
            link->state = (how & 1) != 0 ? LinkState::kWatching : LinkState::kMeeting;
            break;
        default:
            link->meeting.introduced = true;
            link->way = Way::kRelayed;
            link->session = 0x2a2a2a2a;
            link->lastHeard = clockNow();
            link->state = LinkState::kReady;
            break;
    }
}

std::uint32_t counted(const DropCounts& d) {
    return d.accepted + droppedTotal(d);
}

// The messages the ring holds, through the rules until the link ends.
void takeArrivals(NetLink* link, MessageRing* ring) {
    Packet p;
    while (ring->count > 0 && link->state != LinkState::kEnded) {
        const std::uint32_t before = ring->count;
        if (linkTakeArrivals(link, ring, &p) == NetEvent::kHanded) {
            check(link->meeting.watching && feedTake(&feed, link->handed));
        }
        check(ring->count < before);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static NetLink link;
    static MessageRing ring;
    if (size == 0) {
        return 0;
    }
    placeLink(&link, data[0]);
    ringClear(&ring);
    std::size_t at = 1;
    // Each message: two bytes (text, then whether a frame follows it, then
    // 14 bits of length), then its bytes, cut where the input ends.
    while (at + 2 <= size) {
        const unsigned head = static_cast<unsigned>(data[at] << 8 | data[at + 1]);
        at += 2;
        const bool text = (head & 0x8000) != 0;
        const bool frame = (head & 0x4000) != 0;
        std::size_t length = head & 0x3fff;
        length = length < size - at ? length : size - at;
        const std::uint32_t held = ring.count;
        const std::uint32_t seen = counted(link.drops);
        linkKeepArrival(&link, &ring, data + at, length, text);
        const bool kept = ring.count == held + 1;
        check(kept || counted(link.drops) == seen + 1);
        check(!kept || (!text && length > 0 && length <= kMessageMax));
        check(ring.count <= kRingSlots);
        at += length;
        if (frame) {
            takeArrivals(&link, &ring);
        }
    }
    takeArrivals(&link, &ring);
    check(link.state != LinkState::kClosed);
    check(link.meeting.code[kCodeLength] == '\0');
    if (link.meeting.watching) {
        check(feed.held <= kMatchTicksMax);
        check(feed.startCame || feed.held == 0);
        check(feed.code[kCodeLength] == '\0');
    }
    netClose(&link);
    return 0;
}
