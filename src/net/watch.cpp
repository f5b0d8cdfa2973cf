/*
 * Collects the messages a watcher's link hands up into a feed and replays the match from them,
 * tick by tick, with the match's own step. Each frame, watchService fills the feed and builds the
 * match once the start is there, watchStep plays held ticks, and watchOver judges the result after
 * them. watchAt must come first, since it resets the feed and the replay state they share.
 */
#include "net/watch.h"

#include <algorithm>
#include <cstring>

#include "net/match_start.h"
#include "sim/step.h"

namespace {

constexpr int kEventsPerFrame = 64;  // a flood of messages cannot hold a frame up

void takeStart(WatchFeed* feed, const RelayBytes& bytes) {
    Packet p{};
    if (feed->startCame || readPacket(bytes.bytes, bytes.size, &p) != Drop::kNone ||
        p.kind != PacketKind::kStart) {
        ++feed->dropped;
        return;
    }
    feed->start = p.start;
    feed->startCame = true;
}

// Inputs in order: what overlaps the held ticks adds only what is new, a gap
// is dropped (the server hands every tick in order, so it never makes one).
void takeInputs(WatchFeed* feed, const MatchInputs& in) {
    const std::uint32_t end = in.from + in.count;
    if (!feed->startCame || in.from > feed->held || end > kMatchTicksMax) {
        ++feed->dropped;
        return;
    }
    // With held 10, a message from 8 with count 5 ends at 13: ticks 10 to 12 are copied from its
    // entries 2 to 4. One that ends at or before held copies nothing and isn't counted as dropped.
    for (std::uint32_t t = feed->held; t < end; ++t) {
        std::memcpy(feed->buttons[t], in.buttons[t - in.from], 2);
    }
    feed->held = std::max(feed->held, end);
}

}  // namespace

// The buttons keep their old bytes: with held at 0, none is read before it is written again.
void feedClear(WatchFeed* feed) {
    feed->seated = false;
    std::memset(feed->code, 0, sizeof feed->code);
    feed->startCame = false;
    feed->start = Start{};
    feed->held = 0;
    feed->overAt = kNoTicks;
    feed->closed = false;
    feed->dropped = 0;
}

bool feedTake(WatchFeed* feed, const Message& m) {
    switch (m.kind) {
        case MessageKind::kWatching:
            feed->seated = true;
            // Copies no terminator: the last byte stays zero from feedClear.
            std::memcpy(feed->code, m.code, kCodeLength);
            return true;
        case MessageKind::kMatchStart:
            takeStart(feed, m.relay);
            return true;
        case MessageKind::kMatchInputs:
            takeInputs(feed, m.inputs);
            return true;
        case MessageKind::kMatchOver:
            if (feed->overAt == kNoTicks) {
                feed->overAt = m.ticks;
            } else {
                ++feed->dropped;
            }
            return true;
        case MessageKind::kClosed:
            feed->closed = true;  // after what the server still held of the match
            return true;
        default:
            return false;
    }
}

// With 100 ticks waiting it returns 94, whether or not a tick is due; with exactly 90, at most 1.
std::uint32_t watchTicksDue(std::uint32_t played, std::uint32_t held, bool tickDue) {
    const std::uint32_t waiting = held > played ? held - played : 0;
    if (waiting > kCatchUpAfter) {
        return waiting - kWatchLead;
    }
    return tickDue && waiting > 0 ? 1 : 0;
}

bool watchAt(Watching* w, const MeetingPlace& place, const Versions& ours) {
    feedClear(&w->feed);
    w->played = 0;
    w->started = false;
    w->startTold = false;
    w->end = WatchEnd::kNone;
    return netWatchAt(&w->link, place, ours);
}

bool watchService(Watching* w) {
    Packet p{};
    // The match's messages come all, as they arrived: only the link's own
    // events count towards a frame's share.
    for (int k = 0; k < kEventsPerFrame;) {
        const NetEvent event = netService(&w->link, &p);
        if (event == NetEvent::kHanded) {
            // Taken before the next netService call, which may overwrite link.handed.
            feedTake(&w->feed, w->link.handed);
            continue;
        }
        if (event == NetEvent::kNone || event == NetEvent::kEnded) {
            break;
        }
        ++k;
    }
    if (w->feed.startCame && !w->started) {
        w->setup = setupFromStart(w->feed.start);
        buildMatch(w->setup, &w->first);
        w->current = w->first;
        w->played = 0;
        w->started = true;
    }
    if (w->started && !w->startTold) {
        w->startTold = true;
        return true;
    }
    return false;
}

bool watchStep(Watching* w, TickInput* in) {
    // Until the match's length is told, overAt is the largest 32-bit value, so held alone sets the
    // limit.
    const std::uint32_t last = std::min(w->feed.held, w->feed.overAt);
    if (!w->started || w->played >= last || matchOver(&w->current)) {
        return false;
    }
    in->buttons[0] = w->feed.buttons[w->played][0];
    in->buttons[1] = w->feed.buttons[w->played][1];
    matchStep(&w->current, *in);
    ++w->played;
    return true;
}

bool watchOver(Watching* w) {
    if (w->end != WatchEnd::kNone) {
        return true;
    }
    // Ticks already held are played out before a closed room or an ended link counts. Before the
    // start both numbers are 0, so a refused seat ends the watch at once.
    const bool allPlayed = w->played >= w->feed.held;
    if (w->started && (w->played >= w->feed.overAt || matchOver(&w->current))) {
        w->end = WatchEnd::kFinished;
    } else if (w->feed.closed && allPlayed) {
        w->end = WatchEnd::kClosed;
    } else if (w->link.state == LinkState::kEnded && allPlayed) {
        w->end = WatchEnd::kLink;
    }
    return w->end != WatchEnd::kNone;
}

void watchClose(Watching* w) {
    netClose(&w->link);
}
