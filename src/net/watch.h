#pragma once
// Watching a match at the lobby server. A watcher asks the server for a seat
// at a room by its code (meet/message.h); the server hands it the host's
// match start and both players' confirmed inputs, from the first tick on
// whenever it comes, and the number of ticks the match ran once it is over.
// The watcher plays those ticks with the match's own step: it sees what the
// players saw, a few ticks behind them, and sends nothing that reaches them.
//
// One that comes late, or falls behind, catches up: while more than
// kCatchUpAfter ticks wait, a frame plays all of them but kWatchLead at once,
// and the screen shows only the last. Otherwise one tick a frame, as the
// players play them, waiting when none is there.
//
// WatchFeed holds the whole match's inputs (kMatchTicksMax ticks), about
// 260 KB, and Watching three copies of the match: keep them in static
// storage.

#include <cstdint>

#include "meet/message.h"
#include "net/transport.h"
#include "sim/input.h"
#include "sim/records.h"
#include "sim/setup.h"

constexpr std::uint32_t kCatchUpAfter = 90;  // ticks waiting: a second and a half behind
constexpr std::uint32_t kWatchLead = 6;      // kept waiting after a catch-up, against jitter
constexpr std::uint32_t kNoTicks = 0xffffffffu;

// What the server handed the watcher so far, in order.
struct WatchFeed {
    bool seated;                 // kWatching came
    char code[kCodeLength + 1];  // the room's, as the server keeps it
    bool startCame;              // a start packet that reads as one
    Start start;
    std::uint32_t held;  // both players' inputs of ticks [0, held)
    std::uint8_t buttons[kMatchTicksMax][2];
    std::uint32_t overAt;   // the ticks the match ran, kNoTicks until told
    bool closed;            // the room closed with no word of the match's end
    std::uint32_t dropped;  // messages that did not fit: out of order, not a start
};

void feedClear(WatchFeed* feed);

// One message from the server, as the link hands a watcher's up (kHanded);
// true when it was a watcher's. Inputs that overlap what is held add only
// what is new; a gap, a second start or inputs before the start are dropped
// and counted. The room's closing marks the feed closed.
bool feedTake(WatchFeed* feed, const Message& m);

// Ticks a watcher at `played` plays this frame, the feed holding `held`:
// all but kWatchLead when more than kCatchUpAfter wait, else one when a
// tick is due and one is there.
std::uint32_t watchTicksDue(std::uint32_t played, std::uint32_t held, bool tickDue);

enum class WatchEnd : std::uint8_t {
    kNone,
    kFinished,  // played to the tick the host said the match ran
    kClosed,    // the room closed (a player left) and every tick held is played
    kLink,      // the server refused, never answered or was lost: see link.report
};

struct Watching {
    NetLink link;
    WatchFeed feed;
    MatchSetup setup;
    ma first;
    ma current;
    std::uint32_t played;  // ticks of `current`
    bool started;
    bool startTold;
    WatchEnd end;
};

// Asks the server at `place` for a seat at place.code. False, with the
// reason in link.report, when that fails at once.
bool watchAt(Watching* w, const MeetingPlace& place, const Versions& ours);

// One frame: takes what the server sent. True the first time the start is
// there: `first` is built and the replay starts from it.
bool watchService(Watching* w);

// Plays the next held tick; false when none is held. *in is its input.
bool watchStep(Watching* w, TickInput* in);

// Whether the watch is over (and why in w->end), checked after the frame's
// ticks.
bool watchOver(Watching* w);

void watchClose(Watching* w);

// What the watcher's screen asks.
inline bool watchSeated(const Watching* w) {  // the server gave it a seat
    return w->feed.seated;
}
inline const char* watchRoomCode(const Watching* w) {  // as the server keeps it, once seated
    return w->feed.code;
}
inline bool watchStarted(const Watching* w) {
    return w->started;
}
inline const MatchSetup& watchSetup(const Watching* w) {  // once started
    return w->setup;
}
inline const ma& watchCurrent(const Watching* w) {  // the state after the ticks played
    return w->current;
}
inline std::uint32_t watchPlayed(const Watching* w) {
    return w->played;
}
inline std::uint32_t watchHeld(const Watching* w) {  // ticks the server handed so far
    return w->feed.held;
}
inline WatchEnd watchEnd(const Watching* w) {
    return w->end;
}
inline const LinkReport& watchReport(const Watching* w) {  // why the link ended
    return w->link.report;
}
