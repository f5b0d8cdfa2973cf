#pragma once
// Two sides of a real match over ENet on 127.0.0.1, each an OnlineSession as
// the match screen drives it: 60 frames a second, the confirmed ticks
// settled every frame, each side in a thread of its own as in two games. The
// host plays real_match.h's arena and questions.

#include <cstdint>
#include <functional>
#include <thread>

#include "net/online_session.h"
#include "platform/clock.h"
#include "relay/relay.h"

constexpr int kPhaseChangesMax = 16;

// A settled tick whose state is in another phase than the tick before.
struct PhaseChange {
    std::uint32_t tick;  // the state after this many ticks
    Phase phase;
};

struct Side {
    OnlineSession session;
    std::uint8_t buttons;  // held at every frame unless `press` is set
    // This frame's buttons, asked once a frame that plays a tick is due.
    std::function<std::uint8_t(const Side&)> press;
    std::uint32_t frames;      // frames that were due
    std::uint32_t digestTick;  // the settled tick whose digest is kept
    std::uint64_t digestAt;    // 0 before
    int interruptions;
    bool wasInterrupted;
    Phase settledPhase;
    PhaseChange changes[kPhaseChangesMax];
    int changeCount;
    std::uint32_t leaveAtFrame;  // the frame its player leaves at, as the screen does; 0: never
    std::function<void()> beforeLeave;  // called right before, if set
    bool left;
    std::uint32_t settledAtLeave;  // ticks settled when the player left
    Millis leftAt;                 // when the player left
    Millis leaveTook;              // from the leave until its link closed
    Millis longestLeavingFrame;    // the longest frame meanwhile
    Millis endedAt;                // when its session was first seen over, 0 before
};

extern Side sides[2];  // [0] the host, [1] the guest: each holds a whole match

constexpr std::uint32_t kDigestAtTick = 120;

// Clears both sides: fixed buttons, the digest kept at kDigestAtTick.
void startSides(std::uint8_t hostButtons, std::uint8_t guestButtons);

// Hosts on a free port of 127.0.0.1 with the real match; its port in *hostPort.
bool openSides(const Versions& host, std::uint16_t* hostPort);

// The player leaves as the match screen lets it: the confirmed ticks are
// settled and the leave begun; the frames that follow settle the last tick
// and tell the other side.
void leaveAsTheScreenDoes(Side* s);

// Both sides at once for up to `limitMs`, until `done` holds (asked by both
// threads). True when it held.
bool runSides(Millis limitMs, const std::function<bool()>& done);

// The same through the UDP relay, run in a thread of its own: the guest joins
// the relay, which forwards to the host with `params`.
struct RelayedSides;
void closeRelayedSides(RelayedSides* r);
struct RelayedSides {
    Relay relay;
    std::thread running;
    ~RelayedSides() {
        if (running.joinable()) {
            closeRelayedSides(this);  // a test that stopped on a failed check
        }
    }
};
bool openRelayedSides(RelayedSides* r, const RelayParams& params);

bool bothOver();
bool bothDigested();
void closeSides();
