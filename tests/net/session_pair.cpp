/*
 * Drives two sessions, host and guest, in one process and records what the tests measure of them.
 * Both live in the shared sides array: startSides resets it, openSides or openRelayedSides
 * connects it, and runSides then plays the host on the calling thread and the guest on a second
 * one. Each pass of a side runs one session frame, settles what it can and notes digests, phase
 * changes, interruptions and the leave.
 */
#include "session_pair.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "net_support.h"
#include "real_match.h"
#include "sim/digest.h"

Side sides[2];

namespace {

void noteSettled(Side* s) {
    const ma& m = s->session.settled;
    // Matched by equality, so this has to run after each settle step; checking only once the loop
    // is done could miss the tick.
    if (s->session.settledTicks == s->digestTick) {
        s->digestAt = matchDigest(&m);
    }
    if (m.phase != s->settledPhase && s->changeCount < kPhaseChangesMax) {
        s->changes[s->changeCount++] = PhaseChange{s->session.settledTicks, m.phase};
    }
    // Updated even when the list of changes is full, so later changes are dropped without
    // disturbing those kept.
    s->settledPhase = m.phase;
}

void settleAll(Side* s) {
    TickInput in;
    while (sessionSettle(&s->session, &in)) {
        noteSettled(s);
    }
}

// One side's frames, 60 a second as the game paces them, for up to
// `limitMs` or until `done`.
void runSide(Side* s, Millis limitMs, const std::function<bool()>& done,
             const std::atomic<bool>* stop) {
    const Millis begun = clockNow();
    std::uint32_t frames = 0;
    // A side whose player left goes on until its link has closed, as the
    // screen does.
    while (clockNow() - begun < limitMs && !*stop &&
           (!done() || (s->left && sessionLeaving(&s->session)))) {
        // Counted from the start, so rounding never adds up: frame 1 falls due at 17 ms, frame 3
        // at 50 ms. A late side catches up one frame a pass.
        const bool due = (clockNow() - begun) * 60 >= static_cast<Millis>(frames) * 1000;
        frames += due;
        // Unlike the local count, this one carries on over several runs, and leaveAtFrame is
        // measured against it.
        s->frames += due;
        const std::uint8_t buttons = due && s->press ? s->press(*s) : s->buttons;
        const Millis frameAt = clockNow();
        sessionFrame(&s->session, buttons, due);
        if (s->left && s->leaveTook == 0) {
            s->longestLeavingFrame = std::max(s->longestLeavingFrame, clockNow() - frameAt);
            if (!sessionLeaving(&s->session)) {
                s->leaveTook = clockNow() - s->leftAt;
            }
        }
        settleAll(s);
        if (s->leaveAtFrame != 0 && s->frames >= s->leaveAtFrame && !s->left) {
            if (s->beforeLeave) {
                s->beforeLeave();
            }
            leaveAsTheScreenDoes(s);
        }
        if (sessionOver(&s->session) && s->endedAt == 0) {
            s->endedAt = clockNow();
        }
        // Counts only the change into an interruption, so a long one counts once.
        if (sessionInterrupted(&s->session) && !s->wasInterrupted) {
            ++s->interruptions;
        }
        s->wasInterrupted = sessionInterrupted(&s->session);
        clockSleep(1);
    }
}

}  // namespace

void leaveAsTheScreenDoes(Side* s) {
    settleAll(s);
    s->left = true;
    s->settledAtLeave = s->session.settledTicks;
    // Taken before the leave begins, so leaveTook includes the time that call needs.
    s->leftAt = clockNow();
    sessionBeginLeave(&s->session);
}

void startSides(std::uint8_t hostButtons, std::uint8_t guestButtons) {
    for (Side& s : sides) {
        // Wiping closes nothing: links of an earlier match must have gone through closeSides
        // first.
        std::memset(static_cast<void*>(&s.session), 0, sizeof s.session);
        s.press = nullptr;
        s.buttons = 0;
        s.frames = 0;
        s.digestTick = kDigestAtTick;
        s.digestAt = 0;
        s.interruptions = 0;
        s.wasInterrupted = false;
        s.settledPhase = Phase::kPlay;
        s.changeCount = 0;
        s.leaveAtFrame = 0;
        s.beforeLeave = nullptr;
        s.left = false;
        s.settledAtLeave = 0;
        s.leftAt = 0;
        s.leaveTook = 0;
        s.longestLeavingFrame = 0;
        s.endedAt = 0;
    }
    sides[0].buttons = hostButtons;
    sides[1].buttons = guestButtons;
}

bool openSides(const Versions& host, std::uint16_t* hostPort) {
    if (!sessionHost(&sides[0].session, 0, hostSetup(11), host)) {
        return false;
    }
    *hostPort = sessionPort(&sides[0].session);
    return true;
}

bool runSides(Millis limitMs, const std::function<bool()>& done) {
    std::atomic<bool> stop{false};
    std::thread guest([&] { runSide(&sides[1], limitMs, done, &stop); });
    runSide(&sides[0], limitMs, done, &stop);
    // Stops the guest only when the host's time ran out; otherwise a guest that is still leaving
    // may finish closing its link.
    if (!done()) {
        stop = true;
    }
    guest.join();
    return done();
}

bool openRelayedSides(RelayedSides* r, const RelayParams& params) {
    std::uint16_t port = 0;
    if (!openSides(ourVersions(), &port) || !relayOpen(&r->relay, port, params)) {
        return false;
    }
    r->running = std::thread([r] { relayRun(&r->relay, 30000); });
    return sessionJoin(&sides[1].session, "127.0.0.1", relayPort(&r->relay), ourVersions());
}

void closeRelayedSides(RelayedSides* r) {
    r->relay.stop = true;
    // No thread exists if opening failed before the relay ran. Once started, it uses the relay
    // until joined, so closing comes after.
    if (r->running.joinable()) {
        r->running.join();
    }
    relayClose(&r->relay);
    closeSides();
}

bool bothOver() {
    return sessionOver(&sides[0].session) && sessionOver(&sides[1].session);
}

bool bothDigested() {
    return sides[0].digestAt != 0 && sides[1].digestAt != 0;
}

void closeSides() {
    for (Side& s : sides) {
        netClose(&s.session.link);
    }
}
