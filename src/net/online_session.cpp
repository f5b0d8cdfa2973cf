#include "net/online_session.h"

#include <algorithm>
#include <cstring>

#include "net/link.h"
#include "net/match_start.h"
#include "sim/digest.h"
#include "sim/step.h"

namespace {

constexpr int kEventsPerFrame = 64;            // a flood of packets cannot hold a frame up
constexpr Millis kFrameMs = 16;                // a leaving side still sends its inputs at this pace
constexpr Millis kQuietSendMs = 2 * kFrameMs;  // between due frames, no sooner

// Hands the server the confirmed ticks not yet handed on, once kUploadEvery
// gathered or when `last`; then, when `last`, how many the match ran. Only a
// host met at a server does: the server hands them to those who watch.
void upload(OnlineSession* s, bool last) {
    if (!s->link.hosting || !s->link.meeting.atServer || !s->started || s->overUploaded) {
        return;
    }
    Message m{};
    if (!s->startUploaded) {
        Packet p{};
        p.kind = PacketKind::kStart;
        p.start = s->start;
        m.kind = MessageKind::kMatchStart;
        m.relay.size = static_cast<std::uint16_t>(writePacket(p, m.relay.bytes));
        s->startUploaded = netToServer(&s->link, m);
    }
    const std::uint32_t confirmed = sessionConfirmed(s);
    while (s->startUploaded &&
           (confirmed - s->uploaded >= kUploadEvery || (last && confirmed > s->uploaded))) {
        m.kind = MessageKind::kMatchInputs;
        m.inputs.from = s->uploaded;
        m.inputs.count = static_cast<std::uint16_t>(
            std::min<std::uint32_t>(confirmed - s->uploaded, kMatchInputsMax));
        for (std::uint32_t k = 0; k < m.inputs.count; ++k) {
            const TickInput in = syncConfirmedInput(&s->rollback.sync, s->uploaded + k);
            m.inputs.buttons[k][0] = in.buttons[0];
            m.inputs.buttons[k][1] = in.buttons[1];
        }
        if (!netToServer(&s->link, m)) {
            return;
        }
        s->uploaded += m.inputs.count;
    }
    if (last && s->startUploaded) {
        m.kind = MessageKind::kMatchOver;
        m.ticks = confirmed;
        s->overUploaded = netToServer(&s->link, m);
        wireFlush(&s->link);  // the link may close before its next service
    }
}

void finish(OnlineSession* s, SessionEnd end, LinkEnd why) {
    upload(s, true);
    s->end = end;
    s->report = s->link.report;
    s->report.why = why;
}

// Both sides end alike, whichever saw the digests differ first: on the tick
// they differ at, keeping the inputs.
void finishDesync(OnlineSession* s, std::uint32_t tick) {
    finish(s, SessionEnd::kDesync, LinkEnd::kDesync);
    s->report.tick = tick;
}

// The link ended: on the other side's desync report this side ends as if it
// had seen the digests differ itself.
void finishLink(OnlineSession* s) {
    if (s->link.report.why == LinkEnd::kDesync) {
        finishDesync(s, s->link.report.tick);
    } else {
        finish(s, SessionEnd::kLink, s->link.report.why);
    }
}

void begin(OnlineSession* s, const Start& start, int me) {
    s->setup = setupFromStart(start);
    buildMatch(s->setup, &s->first);
    s->settled = s->first;
    s->settledTicks = 0;
    rollbackStart(&s->rollback, s->first, matchStep, matchDigest, me, start.inputDelay,
                  s->link.session);
    s->inputsSentAt = clockNow() - kQuietSendMs;
    s->started = true;
}

void hostStarts(OnlineSession* s) {
    Packet p{};
    p.kind = PacketKind::kStart;
    p.start = startFromSetup(s->offline, s->link.session, inputDelayFor(s->link.roundTrip));
    if (!netSend(&s->link, p)) {
        netClose(&s->link);
        finish(s, SessionEnd::kLink, LinkEnd::kStartNotSent);
        return;
    }
    s->start = p.start;
    begin(s, p.start, 0);
}

// The other side left: its inputs to its last tick, and the match ends there.
Drop takeLeave(OnlineSession* s, const Leave& leave) {
    const Drop why = syncTakeInputs(&s->rollback.sync, leave.inputs);
    if (why == Drop::kNone) {
        s->leaveTick = std::min(s->leaveTick, leave.lastTick);
    }
    return why;
}

// The transport hands on what it read and leaves it to the session to count
// as taken or dropped.
Drop takePacket(OnlineSession* s, const Packet& p) {
    if (p.kind == PacketKind::kStart && !s->link.hosting && !s->started) {
        begin(s, p.start, 1);
        return Drop::kNone;
    }
    if (s->started && p.kind == PacketKind::kInputs) {
        return syncTakeInputs(&s->rollback.sync, p.inputs);
    }
    if (s->started && p.kind == PacketKind::kDigest) {
        return syncTakeDigest(&s->rollback.sync, p.digest);
    }
    if (s->started && p.kind == PacketKind::kLeave) {
        return takeLeave(s, p.leave);
    }
    return Drop::kKind;
}

// Looks at the newly confirmed states for the end of the match.
void findOver(OnlineSession* s) {
    const std::uint32_t confirmed = std::min(rollbackConfirmed(&s->rollback), s->leaveTick);
    for (std::uint32_t t = s->checkedUpTo + 1; t <= confirmed && s->overTick == kNoTick; ++t) {
        const ma* state = rollbackStateAt(&s->rollback, t);
        if (state != nullptr && matchOver(state)) {
            s->overTick = t;
            s->finishingSince = clockNow();
        }
        s->checkedUpTo = t;
    }
}

// Plays every tick both sides' inputs are known for, no further than the end
// of the match: a link that ended on the other side's word, or this side's
// player leaving, ends the match on the last tick they cover, as the other
// side does. At most the input delay's few ticks.
void catchUp(OnlineSession* s) {
    while (s->overTick == kNoTick && rollbackPlayKnown(&s->rollback)) {
        findOver(s);
    }
    rollbackCorrect(&s->rollback);
    findOver(s);
}

void service(OnlineSession* s) {
    Packet p{};
    for (int k = 0; k < kEventsPerFrame && !sessionOver(s); ++k) {
        switch (netService(&s->link, &p)) {
            case NetEvent::kNone:
                return;
            case NetEvent::kReady:
                if (s->link.hosting) {
                    hostStarts(s);
                }
                break;
            case NetEvent::kPacket:
                countPacket(&s->link.drops, takePacket(s, p));
                break;
            case NetEvent::kEnded:
                if (s->started) {
                    catchUp(s);
                }
                finishLink(s);
                netBeginDrain(&s->link, kLeaveWait);  // a refusal or an end report still queued
                s->leaving = Leaving::kReporting;
                return;
            case NetEvent::kInterrupted:
            case NetEvent::kResumed:
            case NetEvent::kHanded:  // a watcher's alone
                break;
        }
    }
}

// Our inputs and acks go once a frame that is due, and between such frames
// only after kQuietSendMs: a screen that passes more often than it plays (a
// fast display) sends no more. The lobby server drops what a game sends
// beyond its rate, the reports that follow as well as the inputs.
void send(OnlineSession* s, bool frameDue) {
    Packet p{};
    if (frameDue || clockNow() - s->inputsSentAt >= kQuietSendMs) {
        p.kind = PacketKind::kInputs;
        p.inputs = syncOutgoing(&s->rollback.sync);
        netSend(&s->link, p);
        s->inputsSentAt = clockNow();
    }
    p.kind = PacketKind::kDigest;
    if (syncOutgoingDigest(&s->rollback.sync, &p.digest)) {
        netSend(&s->link, p);
    }
}

// Tells the other side the match ends; the frames that follow let the report
// leave, for at most `waitMs`.
void reportEnd(OnlineSession* s, EndReason reason, Millis waitMs) {
    netBeginLeave(&s->link, reason, waitMs);
    s->leaving = Leaving::kReporting;
}

void reportDesync(OnlineSession* s) {
    Packet p{};
    p.kind = PacketKind::kError;
    p.error = Error{s->link.session, ErrorCode::kDesync, s->rollback.sync.desyncTick};
    netSend(&s->link, p);
    finishDesync(s, s->rollback.sync.desyncTick);  // the record leaves before the server is left
    reportEnd(s, EndReason::kLeft, kLeaveWait);
}

// The leave report: the last tick, and our inputs to it the other side has
// not acknowledged.
void sendLeave(OnlineSession* s, std::uint32_t lastTick) {
    Packet p{};
    p.kind = PacketKind::kLeave;
    p.leave = Leave{syncOutgoing(&s->rollback.sync), lastTick};
    Inputs* in = &p.leave.inputs;
    in->count = static_cast<std::uint8_t>(
        in->firstTick < lastTick ? std::min<std::uint32_t>(in->count, lastTick - in->firstTick)
                                 : 0);
    netSend(&s->link, p);
}

// This side's player left: its last input is the one read last. The frames
// that follow still send our inputs and acks, until the other side's inputs
// to that tick are here and played, or kLeaveInputsWait has passed, or the
// link ended; then the leave report goes.
void settleLastTick(OnlineSession* s) {
    InputSync* sync = &s->rollback.sync;
    const std::uint32_t last = std::min(sync->localCount, s->overTick);
    Packet p{};
    for (int k = 0; k < kEventsPerFrame && s->link.state == LinkState::kReady; ++k) {
        const NetEvent event = netService(&s->link, &p);
        if (event == NetEvent::kPacket) {
            countPacket(&s->link.drops, takePacket(s, p));
        } else if (event == NetEvent::kNone) {
            break;
        }
    }
    catchUp(s);
    const bool settled = rollbackConfirmed(&s->rollback) >= last || clockNow() >= s->leavingUntil ||
                         s->link.state != LinkState::kReady;
    if (!settled) {
        if (clockNow() - s->inputsSentAt >= kFrameMs) {
            p.kind = PacketKind::kInputs;
            p.inputs = syncOutgoing(sync);
            netSend(&s->link, p);
            s->inputsSentAt = clockNow();
        }
        return;
    }
    s->leaveTick = sessionConfirmed(s);
    sendLeave(s, s->leaveTick);
    finish(s, SessionEnd::kLeft, LinkEnd::kLeft);
    // ENet sends the reports again until the other side acknowledges them.
    reportEnd(s, EndReason::kLeft, kLeaveReportWait);
}

// One frame of a session that is closing.
void leavingFrame(OnlineSession* s) {
    if (s->leaving == Leaving::kSettling) {
        settleLastTick(s);
    } else if (netDrainPass(&s->link)) {
        s->leaving = Leaving::kNo;
    }
}

void startSession(OnlineSession* s) {
    s->started = false;
    s->startTold = false;
    s->checkedUpTo = 0;
    s->overTick = kNoTick;
    s->leaveTick = kNoTick;
    s->finishingSince = 0;
    s->end = SessionEnd::kNone;
    s->report = LinkReport{};
    s->leaving = Leaving::kNo;
    s->startUploaded = false;
    s->uploaded = 0;
    s->overUploaded = false;
}

// A link that failed at once ends the session with its reason.
bool opened(OnlineSession* s, bool linked) {
    if (!linked) {
        finishLink(s);
    }
    return linked;
}

}  // namespace

bool sessionHost(OnlineSession* s, std::uint16_t port, const MatchSetup& offline,
                 const Versions& ours) {
    startSession(s);
    s->offline = offline;
    return opened(s, netHost(&s->link, nullptr, port, ours));
}

bool sessionJoin(OnlineSession* s, const char* address, std::uint16_t port, const Versions& ours) {
    startSession(s);
    return opened(s, netJoin(&s->link, address, port, ours));
}

bool sessionHostAt(OnlineSession* s, const MeetingPlace& place, std::uint16_t port,
                   const MatchSetup& offline, const Versions& ours) {
    startSession(s);
    s->offline = offline;
    return opened(s, netHostAt(&s->link, place, port, ours));
}

bool sessionJoinAt(OnlineSession* s, const MeetingPlace& place, const Versions& ours) {
    startSession(s);
    return opened(s, netJoinAt(&s->link, place, ours));
}

bool sessionFrame(OnlineSession* s, std::uint8_t buttons, bool tickDue) {
    if (s->leaving != Leaving::kNo) {
        leavingFrame(s);
        return false;
    }
    service(s);
    if (sessionOver(s) || !s->started) {
        return false;
    }
    if (s->link.state == LinkState::kEnded) {
        finishLink(s);
        return false;
    }
    bool played = false;
    if (s->overTick != kNoTick) {
        // Over here: stay until the other side holds every input to the end.
        rollbackCorrect(&s->rollback);
        if (s->rollback.sync.remoteAcked >= s->overTick ||
            clockNow() - s->finishingSince > kFinishWait) {
            send(s, true);
            finish(s, SessionEnd::kFinished, LinkEnd::kFinished);
            reportEnd(s, EndReason::kFinished, kLeaveWait);
            return false;
        }
    } else if (tickDue && !s->link.interrupted) {
        played = rollbackTick(&s->rollback, buttons) == TickResult::kPlayed;
    } else {
        rollbackCorrect(&s->rollback);
    }
    if (s->rollback.sync.desyncTick != kNoTick) {
        reportDesync(s);
        return played;
    }
    findOver(s);
    send(s, tickDue);
    upload(s, false);
    return played;
}

void sessionBeginLeave(OnlineSession* s) {
    if (s->leaving != Leaving::kNo) {
        return;
    }
    if (sessionOver(s)) {
        netClose(&s->link);
        return;
    }
    if (s->started && s->link.state == LinkState::kReady) {
        s->leaving = Leaving::kSettling;
        s->leavingUntil = clockNow() + kLeaveInputsWait;
        s->inputsSentAt = clockNow() - kFrameMs;
        return;
    }
    finish(s, SessionEnd::kLeft, LinkEnd::kLeft);
    reportEnd(s, EndReason::kLeft, kLeaveReportWait);
}

void sessionLeave(OnlineSession* s) {
    sessionBeginLeave(s);
    while (sessionLeaving(s)) {
        sessionFrame(s, 0, false);
        clockSleep(1);
    }
    sessionClose(s);
}

void sessionClose(OnlineSession* s) {
    netClose(&s->link);
}

SessionEvent sessionTakeEvent(OnlineSession* s) {
    if (s->started && !s->startTold) {
        s->startTold = true;
        return SessionEvent::kStarted;
    }
    return SessionEvent::kNone;
}

std::uint32_t sessionConfirmed(const OnlineSession* s) {
    if (!s->started) {
        return 0;
    }
    return std::min({rollbackConfirmed(&s->rollback), s->overTick, s->leaveTick});
}

bool sessionSettle(OnlineSession* s, TickInput* in) {
    if (s->settledTicks >= sessionConfirmed(s)) {
        return false;
    }
    *in = syncConfirmedInput(&s->rollback.sync, s->settledTicks);
    matchStep(&s->settled, *in);
    ++s->settledTicks;
    return true;
}
