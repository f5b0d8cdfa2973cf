#pragma once
// One side of an online match: the link to the other game, the rollback over
// the real match, and how the match ends. Nothing here draws or plays a
// sound: the match screen (screens/online_match.h) reads the devices, draws
// the current state, plays the sounds and records the confirmed ticks; the
// tests drive the same session over 127.0.0.1.
//
// The host is player 0. Once the handshake is over it sends the start built
// from its own match (its arena, seed and questions) and both sides build the
// first state from that start alone. The match holds while the link says it
// is interrupted. It ends when the confirmed state is over (each side waits
// until the other holds all its inputs to that tick, so both replays end on
// the same tick), when either player leaves, when the link ends, or on a
// desynchronisation, which both sides report.
//
// A player who leaves gives no input past those already read, so the other
// side can confirm no tick past them: the leaving side stays until it holds
// the other side's inputs to that last tick (at most kLeaveInputsWait), then
// its leave report names the tick and brings the inputs the other side may
// lack. Both replays end there. Should the report never arrive, the other
// side ends on the link's end as for any other, on the ticks it holds.
//
// Nothing here words anything for the player: a session that ended reports
// why as a code with its details (sessionReport), and the screens turn it
// into the player's line (screens/online_lines.h).
//
// The session holds three copies of the match (offline, first, settled)
// beside the rollback's current state and its saved ones, about 60 KB: keep
// it in static storage.

#include <cstdint>

#include "net/rollback.h"
#include "net/transport.h"
#include "sim/records.h"
#include "sim/setup.h"

enum class SessionEnd : std::uint8_t {
    kNone,
    kFinished,  // the match reached its end on both sides
    kLeft,      // this side's player left
    kLink,      // the link ended: the other side left, timed out or refused
    kDesync,    // the digests differ, seen here or reported by the other side
};

constexpr Millis kFinishWait = 1000;       // at most, for the other side to hold our last inputs
constexpr Millis kLeaveWait = 300;         // for the end report to leave
constexpr Millis kLeaveInputsWait = 500;   // at most, for the other side's inputs to our last
constexpr Millis kLeaveReportWait = 1000;  // at most, for the leave report to be acknowledged

// A session that is closing, frame by frame: never holding a frame up.
enum class Leaving : std::uint8_t {
    kNo,
    kSettling,   // this side's player left: settling the last tick with the other side
    kReporting,  // the end or leave report is leaving, then the link closes
};

struct OnlineSession {
    NetLink link;
    Rollback<ma> rollback;
    MatchSetup offline;  // the host's setup as read from its files, before it is sent
    MatchSetup setup;    // what both sides play from, as the start packet carried it
    ma first;            // the first state, built from `setup`
    ma settled;          // the state after `settledTicks` confirmed ticks, for sounds and replays
    std::uint32_t settledTicks;
    bool started;
    bool startTold;             // sessionTakeEvent() has said so
    std::uint32_t checkedUpTo;  // confirmed ticks whose state was looked at for the end
    std::uint32_t overTick;     // the confirmed tick the match is over at, or kNoTick
    std::uint32_t leaveTick;    // the last tick of a match a player left, or kNoTick
    Millis finishingSince;
    SessionEnd end;
    LinkReport report;  // why it ended, for the player's line
    Leaving leaving;
    Millis leavingUntil;  // the last tick's settling gives up then
    Millis inputsSentAt;  // our last input packet: they go out once a frame
    // The host hands its match on to the server for those who watch: the
    // start, then the confirmed ticks a few at a time, then how many ran.
    Start start;
    bool startUploaded;
    std::uint32_t uploaded;  // confirmed ticks handed on
    bool overUploaded;
};

constexpr std::uint32_t kUploadEvery = 4;  // confirmed ticks gathered into one message

// What happened in the frames since the screen last asked.
enum class SessionEvent : std::uint8_t {
    kNone,
    kStarted,  // the first state is built: the match and its replay start from `first`
};

// Hosts on `port` with the setup `offline` read from the host's files. False,
// with the reason in report, when the port is taken.
bool sessionHost(OnlineSession* s, std::uint16_t port, const MatchSetup& offline,
                 const Versions& ours);

// Joins the host at `address`. False, with the reason in report, when that
// fails at once.
bool sessionJoin(OnlineSession* s, const char* address, std::uint16_t port, const Versions& ours);

// The same through the lobby server at `place`: the host's room code is
// sessionRoomCode() once the server opened it; the guest joins place.code.
bool sessionHostAt(OnlineSession* s, const MeetingPlace& place, std::uint16_t port,
                   const MatchSetup& offline, const Versions& ours);
bool sessionJoinAt(OnlineSession* s, const MeetingPlace& place, const Versions& ours);

// One frame: takes what arrived, plays a tick with this side's `buttons`
// when `tickDue` and the match is neither waiting nor interrupted, and sends
// this side's inputs and digests. Inputs leave on a due frame, and on passes
// between them only now and then: the lobby server's rate holds however often
// the screen passes. True when it played a tick.
bool sessionFrame(OnlineSession* s, std::uint8_t buttons, bool tickDue);

// The player leaves (Escape or the window closed): the frames that follow
// settle the last tick with the other side and tell it, for at most
// kLeaveInputsWait + kLeaveReportWait, while sessionLeaving() holds; the
// session is over from the moment the report goes.
void sessionBeginLeave(OnlineSession* s);

// The same, holding the caller until the link is closed (tools and tests).
void sessionLeave(OnlineSession* s);

// Closes the link at once, whatever is still queued (the screen that ends).
void sessionClose(OnlineSession* s);

// Whether the session is still closing: its frames are still due.
inline bool sessionLeaving(const OnlineSession* s) {
    return s->leaving != Leaving::kNo;
}

// Ticks whose states are final and that belong to the match: the confirmed
// ones, up to the tick the match is over at or a player left it at.
std::uint32_t sessionConfirmed(const OnlineSession* s);

// Steps `settled` over the next confirmed tick, if there is one, with the
// input it was played with (in *in). The screen records that input and plays
// the sounds of `settled`: a correction never reaches a confirmed tick, so no
// sound plays twice or out of place.
bool sessionSettle(OnlineSession* s, TickInput* in);

// Each event once; kNone when there is none.
SessionEvent sessionTakeEvent(OnlineSession* s);

inline bool sessionOver(const OnlineSession* s) {
    return s->end != SessionEnd::kNone;
}

// Why the session ended; LinkEnd::kNone while it runs.
inline const LinkReport& sessionReport(const OnlineSession* s) {
    return s->report;
}

// What the screen shows beside the match.
inline bool sessionStarted(const OnlineSession* s) {
    return s->started;
}
inline bool sessionHosting(const OnlineSession* s) {
    return s->link.hosting;
}
inline bool sessionInterrupted(const OnlineSession* s) {
    return s->link.interrupted;
}
// Measured at the handshake.
inline Millis sessionRoundTrip(const OnlineSession* s) {
    return s->link.roundTrip;
}
// Ticks between reading this side's input and playing it.
inline int sessionInputDelay(const OnlineSession* s) {
    return s->rollback.sync.delay;
}
// The port a host listens on; 0 when it does not.
inline std::uint16_t sessionPort(const OnlineSession* s) {
    return netPort(&s->link);
}
// The host's room at the lobby server: its code, "" until the server opened it.
inline const char* sessionRoomCode(const OnlineSession* s) {
    return netRoomCode(&s->link);
}
// Whether the game is still at the lobby server, before the other game is
// known to it.
inline bool sessionMeeting(const OnlineSession* s) {
    return s->link.state == LinkState::kMeeting;
}
inline Way sessionWay(const OnlineSession* s) {
    return s->link.way;
}
// How many watch the match, as the server last said.
inline int sessionWatchers(const OnlineSession* s) {
    return netWatchers(&s->link);
}
// The number both sides agreed on for this match, 0 before the handshake.
inline std::uint32_t sessionNumber(const OnlineSession* s) {
    return s->link.session;
}
// How the session ended; SessionEnd::kNone while it runs.
inline SessionEnd sessionEnd(const OnlineSession* s) {
    return s->end;
}
// What both sides play from, once the start came.
inline const MatchSetup& sessionSetup(const OnlineSession* s) {
    return s->setup;
}
// The state after the ticks settled so far: what the sounds and the replay follow.
inline const ma& sessionSettled(const OnlineSession* s) {
    return s->settled;
}
// The counts of ticks, stalls and corrections, for measurements.
inline const RollbackStats& sessionStats(const OnlineSession* s) {
    return s->rollback.sync.stats;
}
// The newest state, predicted past the confirmed ticks: the one to draw.
inline const ma& sessionCurrent(const OnlineSession* s) {
    return s->rollback.current;
}
