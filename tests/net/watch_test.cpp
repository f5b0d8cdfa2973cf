// Watching a match: what the server hands a watcher (the feed), how fast the
// watcher plays it, and two watchers of a real match at the real lobby
// server on 127.0.0.1, one from the start and one that comes late, both
// ending on the players' own last state.

#include "net/watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net_support.h"
#include "real_match.h"
#include "running_server.h"
#include "session_pair.h"
#include "sim/digest.h"

namespace {

// Wraps a real start packet, written by the game's own packet writer, in the lobby's message. The
// packet travels as opaque bytes whose length goes in relay.size.
Message startMessage() {
    Packet p{};
    p.kind = PacketKind::kStart;
    p.start = sentStart(hostSetup(11), 2);
    Message m{};
    m.kind = MessageKind::kMatchStart;
    m.relay.size = static_cast<std::uint16_t>(writePacket(p, m.relay.bytes));
    return m;
}

// Ticks [from, from + count), each tick's buttons its number's low bytes.
Message inputsMessage(std::uint32_t from, std::uint16_t count) {
    Message m{};
    m.kind = MessageKind::kMatchInputs;
    m.inputs.from = from;
    m.inputs.count = count;
    for (std::uint32_t k = 0; k < count; ++k) {
        // Player 0 gets the low byte and player 1 the high one: tick 300 gives 44 and 1. A tick
        // stored at the wrong place therefore shows up when the feed is compared with its own
        // indices.
        m.inputs.buttons[k][0] = static_cast<std::uint8_t>(from + k);
        m.inputs.buttons[k][1] = static_cast<std::uint8_t>((from + k) >> 8);
    }
    return m;
}

Message overMessage(std::uint32_t ticks) {
    Message m{};
    m.kind = MessageKind::kMatchOver;
    m.ticks = ticks;
    return m;
}

// Each case feeds its messages in order, then checks three results: ticks held, messages dropped
// and the end announced. Overlap is not a drop: ticks 0 to 7 followed by 4 to 11 leave 12 held and
// none dropped, while 0 to 3 followed by 5 to 8 leave 4 held and one dropped.
TEST(WatchFeed, KeepsTheTicksInOrderAndDropsWhatDoesNotFollow) {
    struct Case {
        const char* what;
        std::vector<Message> messages;
        std::uint32_t held;
        std::uint32_t dropped;
        std::uint32_t overAt;
    };
    Message notAStart = startMessage();
    // A packet's first byte is its kind, so this start message now carries something that is no
    // start. The feed then has not begun, and the inputs after it are dropped too, which makes
    // two.
    notAStart.relay.bytes[0] = static_cast<std::uint8_t>(PacketKind::kInputs);
    const Case cases[] = {
        {"in order",
         {startMessage(), inputsMessage(0, 4), inputsMessage(4, 480)},
         484,
         0,
         kNoTicks},
        {"overlapping adds what is new",
         {startMessage(), inputsMessage(0, 8), inputsMessage(4, 8)},
         12,
         0,
         kNoTicks},
        {"a gap is dropped",
         {startMessage(), inputsMessage(0, 4), inputsMessage(5, 4)},
         4,
         1,
         kNoTicks},
        {"inputs before the start", {inputsMessage(0, 4), startMessage()}, 0, 1, kNoTicks},
        {"a second start", {startMessage(), startMessage(), inputsMessage(0, 2)}, 2, 1, kNoTicks},
        {"a start that is no start", {notAStart, inputsMessage(0, 2)}, 0, 2, kNoTicks},
        {"the first end stands",
         {startMessage(), inputsMessage(0, 4), overMessage(4), overMessage(9)},
         4,
         1,
         4},
        {"the last tick of the longest match",
         {startMessage(), inputsMessage(kMatchTicksMax - 4, 4)},
         0,
         1,
         kNoTicks},
    };
    // One feed serves all the cases, so feedClear has to wipe the ticks, the drop count and the
    // end left by the case before.
    static WatchFeed feed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        feedClear(&feed);
        for (const Message& m : c.messages) {
            // True even for a message that gets dropped: the result tells that the kind belongs to
            // the feed, and only the drop count tells that its content was not used.
            EXPECT_TRUE(feedTake(&feed, m));
        }
        EXPECT_EQ(feed.held, c.held);
        EXPECT_EQ(feed.dropped, c.dropped);
        EXPECT_EQ(feed.overAt, c.overAt);
        for (std::uint32_t t = 0; t < feed.held; ++t) {
            ASSERT_EQ(feed.buttons[t][0], static_cast<std::uint8_t>(t)) << t;
            ASSERT_EQ(feed.buttons[t][1], static_cast<std::uint8_t>(t >> 8)) << t;
        }
    }
    // What a player takes is none of the feed's.
    Message watchers{};
    watchers.kind = MessageKind::kWatchers;
    EXPECT_FALSE(feedTake(&feed, watchers));
}

// A gap of exactly kCatchUpAfter still plays one tick a frame. One tick more and the watcher jumps
// until kWatchLead ticks remain, even when no frame is due. With 20 played of 10 held the answer
// is 0, so the unsigned difference must not wrap.
TEST(WatchFeed, TheWatcherFollowsOneTickAFrameAndCatchesUpWhenFarBehind) {
    struct Case {
        std::uint32_t played, held;
        bool due;
        std::uint32_t ticks;
    };
    const Case cases[] = {
        {0, 0, true, 0},
        {0, 1, false, 0},
        {0, 1, true, 1},
        {10, 10 + kCatchUpAfter, true, 1},
        {10, 10 + kCatchUpAfter + 1, false, kCatchUpAfter + 1 - kWatchLead},
        {0, 18000, true, 18000 - kWatchLead},
        {20, 10, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.played << " of " << c.held);
        EXPECT_EQ(watchTicksDue(c.played, c.held, c.due), c.ticks);
    }
}

// An empty code is for the host, whose room has no code yet; the guest and the watchers pass the
// code the server gave.
MeetingPlace placeOf(const RunningServer& server, const std::string& code, bool relayOnly) {
    return loopbackPlace(serverPort(server.server), code.c_str(), relayOnly);
}

Watching watchers[2];  // [0] from the start, [1] late

// Watchers as the screen drives them, 60 frames a second, in a thread of
// their own; one starts only once the host settled `lateAt` ticks.
struct WatchersRunning {
    std::atomic<bool> stop{false};
    std::thread thread;
    void run(const MeetingPlace& place, std::uint32_t lateAt) {
        // The place is captured by value, so the thread keeps its own copy after run returns.
        thread = std::thread([this, place, lateAt] {
            bool lateIn = false;
            while (!stop.load()) {
                // If watchAt fails, lateIn stays false and the late watcher tries again on the
                // next round.
                if (!lateIn && sides[0].session.settledTicks >= lateAt) {
                    lateIn = watchAt(&watchers[1], place, ourVersions());
                }
                // The second watcher is left untouched until it has joined; before that only the
                // first is serviced.
                for (int k = 0; k < (lateIn ? 2 : 1); ++k) {
                    Watching* w = &watchers[k];
                    watchService(w);
                    // A tick is always due here because the sleep below sets the pace, about 60
                    // rounds a second. A watcher far behind gets many ticks in one round, and the
                    // loop ends early if watchStep has none to give.
                    const std::uint32_t due = watchTicksDue(w->played, w->feed.held, true);
                    TickInput in;
                    for (std::uint32_t t = 0; t < due && watchStep(w, &in); ++t) {
                    }
                    watchOver(w);
                }
                clockSleep(16);
            }
        });
    }
    // A failed ASSERT returns from the test at once, and destroying a thread that is still
    // joinable would end the whole program. In the test this object is declared after the server,
    // so the thread stops before the server is destroyed.
    ~WatchersRunning() {
        stop = true;
        if (thread.joinable()) {
            thread.join();
        }
    }
};

// Both ways the players reach each other: the host hands its match on
// whichever it is, and the watchers end where the players' replays end.
TEST(Watching, TwoWatchersEndOnThePlayersLastStateWhicheverWayTheyPlay) {
    for (const bool relayOnly : {false, true}) {
        SCOPED_TRACE(relayOnly ? "relayed" : "direct");
        RunningServer server;
        ASSERT_TRUE(server.start(defaultLimits()));
        startSides(kButtonRight, kButtonLeft);
        ASSERT_TRUE(sessionHostAt(&sides[0].session, placeOf(server, "", relayOnly), 0,
                                  hostSetup(11), ourVersions()));
        // The room's code comes from the server, so the host has to run for a while before anyone
        // can be told where to go.
        ASSERT_TRUE(runSides(2000, [] { return sessionRoomCode(&sides[0].session)[0] != '\0'; }));
        const std::string code = sessionRoomCode(&sides[0].session);
        const MeetingPlace place = placeOf(server, code, relayOnly);
        // The first watcher asks to watch before the guest joins, hence before the match can
        // start; the late one waits for 200 settled ticks.
        ASSERT_TRUE(watchAt(&watchers[0], place, ourVersions()));
        WatchersRunning running;
        running.run(place, 200);
        ASSERT_TRUE(sessionJoinAt(&sides[1].session, place, ourVersions()));
        // At 60 frames a second the guest leaves after about 7 seconds, well within the 15
        // allowed, and long enough after tick 200 for the late watcher to have a match to catch up
        // with.
        sides[1].leaveAtFrame = 420;
        ASSERT_TRUE(runSides(15000, bothOver));
        // Watchers may trail the players, so they get up to 5 more seconds to finish. Running out
        // of time fails nothing here; the checks on each watcher's end below do.
        const Millis until = clockNow() + 5000;
        while (!(watchers[0].end != WatchEnd::kNone && watchers[1].end != WatchEnd::kNone) &&
               clockNow() < until) {
            clockSleep(10);
        }
        running.stop = true;
        // The thread writes to the watchers, so it is joined before the test reads and closes
        // them.
        running.thread.join();
        EXPECT_EQ(sessionWatchers(&sides[0].session), 2);
        const OnlineSession* host = &sides[0].session;
        // More than 300 settled ticks means the match went on well past the late watcher's 200, so
        // its catching up is really tried.
        ASSERT_GT(host->settledTicks, 300u);
        EXPECT_EQ(sides[1].session.settledTicks, host->settledTicks);
        for (Watching& w : watchers) {
            EXPECT_STREQ(w.feed.code, code.c_str());
            EXPECT_EQ(w.end, WatchEnd::kFinished);
            EXPECT_EQ(w.played, host->settledTicks);
            // Equal tick counts alone would not show a wrong input; equal digests compare the
            // state each watcher reached by playing with the host's settled one.
            EXPECT_EQ(matchDigest(&w.current), matchDigest(&host->settled));
            EXPECT_EQ(w.feed.dropped, 0u);
            // The same two global watchers serve the relayed pass after the direct one, so each is
            // closed before watchAt takes it again.
            watchClose(&w);
        }
        closeSides();
    }
}

}  // namespace
