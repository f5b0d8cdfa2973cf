#pragma once
// Rollback: each side plays its own input at once (after a fixed input delay)
// and predicts the other side's (its last input held), up to kPredictMax
// ticks past the last input received; past that it stalls rather than guess
// further. When a received input differs from the one predicted, the state of
// that tick is restored and the ticks since are played again.
//
// Two parts. InputSync holds everything that does not depend on the state:
// both sides' inputs in rings, the acks, the prediction window, time sync and
// the digest reports; it is compiled once and tested on its own. Rollback<State>
// adds the states: the current one and a ring of saved ones, and a step
// function pointer. Any trivially copyable record works; the tests use a toy
// record, the match uses `ma` with its step:
//
//     Rollback<ma> r;                      // about kSavedStates copies of ma:
//     rollbackStart(&r, first, matchStep,  // keep it in static storage
//                   matchDigest, me, delay, session);
//
// Nothing here allocates: a match's worth of play runs in these records.
//
// Sounds and other effects: a tick played on a prediction may be played
// again after a correction, so the flags it raised are not final. Effects
// come from confirmed ticks only: rollbackConfirmed() is the number of ticks
// played with both sides' real inputs, and syncConfirmedInput() gives both
// inputs of each while the rings hold it. The online session
// (net/online_session.h) keeps a copy of the match of its own, `settled`,
// and steps it over each newly confirmed tick with those inputs; the screen
// plays the flags of that copy after each step and records the inputs. A
// correction never reaches a confirmed tick, so nothing plays twice or out of
// place. The copy needs only the inputs, which the rings hold for kInputRing
// ticks, where rollbackStateAt() keeps only the last kSavedStates states.
// Effects then lag the picture by the few ticks the other side's input takes
// to arrive (the picture itself is drawn from the current, predicted state).
// The quiz panel is drawn from the current state like the rest; its answers
// are inputs, so a correction redraws it with the real ones.

#include <cstdint>
#include <type_traits>

#include "net/protocol.h"
#include "sim/input.h"

constexpr std::uint32_t kPredictMax = 8;    // ticks played on a prediction at most
constexpr std::uint32_t kInputRing = 128;   // ticks of input held per side
constexpr std::uint32_t kSavedStates = 16;  // more than kPredictMax + 1
constexpr std::uint32_t kSyncWindow = 60;   // frames averaged by time sync: one second
constexpr std::uint32_t kDigestSlots = 8;
constexpr std::uint32_t kNoTick = 0xffffffffu;

// The input delay for a measured round trip: enough ticks to cover about
// half of it, from kInputDelayMin to kInputDelayMax.
int inputDelayFor(std::int64_t roundTripMs);

struct RollbackStats {
    std::uint32_t ticks;        // ticks played forward
    std::uint32_t stalls;       // frames spent waiting for the other side's input
    std::uint32_t givenBack;    // frames given back by time sync
    std::uint32_t rollbacks;    // corrections
    std::uint64_t rolledTicks;  // ticks played again by corrections
    std::uint32_t longest;      // longest correction, in ticks
    std::uint32_t compared;     // ticks whose digests both sides reported and this side compared
};

struct DigestSlot {
    std::uint32_t tick;  // kNoTick when empty
    std::uint64_t digest;
};

struct InputSync {
    std::uint32_t session;
    int me;                      // this side's player: 0 for the host, 1 for the guest
    int delay;                   // ticks between reading this side's input and playing it
    std::uint32_t frame;         // the next tick to play
    std::uint32_t localCount;    // this side's inputs known for ticks [0, localCount)
    std::uint32_t remoteCount;   // the other side's received for [0, remoteCount)
    std::uint32_t remoteAcked;   // the other side holds ours for [0, remoteAcked)
    std::uint32_t rollbackFrom;  // the first tick to play again, kNoTick when none
    std::uint8_t local[kInputRing];
    std::uint8_t remote[kInputRing];
    std::uint8_t used[kInputRing];  // the other side's input each tick was last played with
    // Time sync: the other side's tick and its view of its lead, as last reported.
    std::uint32_t remoteFrame;
    std::int8_t remoteAdvantage;
    std::int32_t leads[kSyncWindow];  // twice this side's estimated lead, one per frame
    std::int32_t leadSum;
    std::uint32_t frames;         // frames decided, played or not
    std::uint32_t lastGivenBack;  // the frame of the last tick given back
    // Desync detection.
    DigestSlot localDigests[kDigestSlots];
    DigestSlot remoteDigests[kDigestSlots];
    std::uint32_t digestedUpTo;  // ticks whose digest is noted (multiples of kDigestEvery)
    std::uint32_t digestsSent;   // local digest reports handed out
    std::uint32_t desyncTick;    // the first tick whose digests differ, kNoTick
    RollbackStats stats;
};

enum class TickResult { kPlayed, kStalled, kGaveBack };

void syncStart(InputSync* s, int me, int delay, std::uint32_t session);

// Ticks played with both sides' real inputs, corrections included: the
// states after them are final. It never goes down.
std::uint32_t syncConfirmed(const InputSync* s);

// Whether this frame plays a tick, stalls, or gives one back to time sync.
TickResult syncDecide(InputSync* s);

// This side's input read now, played at frame + delay.
void syncPushLocal(InputSync* s, std::uint8_t buttons);

// Both players' input for `tick` (< localCount): the other side's as received
// or predicted. Notes the prediction so a correction can be detected.
TickInput syncInputAt(InputSync* s, std::uint32_t tick);

// Both players' real inputs of a confirmed tick (< syncConfirmed), while the
// rings hold it: what a replay of the match records.
TickInput syncConfirmedInput(const InputSync* s, std::uint32_t tick);

// The input packet to send now: every input the other side has not acked.
Inputs syncOutgoing(const InputSync* s);

// Takes the other side's input packet. kNone when it was used (a stale
// duplicate is used for its ack alone); otherwise why it was dropped, and
// nothing changed.
Drop syncTakeInputs(InputSync* s, const Inputs& in);

// Notes this side's digest of the state after `tick` ticks.
void syncNoteDigest(InputSync* s, std::uint32_t tick, std::uint64_t digest);

// The next digest report to send, if a new one was noted.
bool syncOutgoingDigest(InputSync* s, Digest* out);

// Takes the other side's digest report; a mismatch sets desyncTick.
Drop syncTakeDigest(InputSync* s, const Digest& d);

template <typename State>
struct Rollback {
    static_assert(std::is_trivially_copyable_v<State>, "the state is saved by copy");
    InputSync sync;
    void (*step)(State*, TickInput);
    std::uint64_t (*digest)(const State*);
    State current;              // after sync.frame ticks
    State saved[kSavedStates];  // saved[t % kSavedStates]: after t ticks
};

template <typename State>
void rollbackStart(Rollback<State>* r, const State& first, void (*step)(State*, TickInput),
                   std::uint64_t (*digest)(const State*), int me, int delay,
                   std::uint32_t session) {
    syncStart(&r->sync, me, delay, session);
    r->step = step;
    r->digest = digest;
    r->current = first;
}

// Plays tick `tick` from the current state, saving the state before it.
template <typename State>
void rollbackPlay(Rollback<State>* r, std::uint32_t tick) {
    r->saved[tick % kSavedStates] = r->current;
    r->step(&r->current, syncInputAt(&r->sync, tick));
}

// The state after `tick` ticks while it is held (the last kSavedStates
// ticks), else null.
template <typename State>
const State* rollbackStateAt(const Rollback<State>* r, std::uint32_t tick) {
    if (tick == r->sync.frame) {
        return &r->current;
    }
    if (tick > r->sync.frame || tick + kSavedStates < r->sync.frame) {
        return nullptr;
    }
    return &r->saved[tick % kSavedStates];
}

template <typename State>
std::uint32_t rollbackConfirmed(const Rollback<State>* r) {
    return syncConfirmed(&r->sync);
}

// Plays again from the first mispredicted tick, then notes the digests of the
// ticks this made final.
template <typename State>
void rollbackCorrect(Rollback<State>* r) {
    InputSync* s = &r->sync;
    if (s->rollbackFrom < s->frame) {
        const std::uint32_t from = s->rollbackFrom;
        r->current = r->saved[from % kSavedStates];
        for (std::uint32_t t = from; t < s->frame; ++t) {
            rollbackPlay(r, t);
        }
        const std::uint32_t length = s->frame - from;
        ++s->stats.rollbacks;
        s->stats.rolledTicks += length;
        s->stats.longest = length > s->stats.longest ? length : s->stats.longest;
    }
    s->rollbackFrom = kNoTick;
    const std::uint32_t confirmed = syncConfirmed(s);
    for (std::uint32_t t = s->digestedUpTo + kDigestEvery; t <= confirmed; t += kDigestEvery) {
        const State* state = rollbackStateAt(r, t);
        syncNoteDigest(s, t, state != nullptr ? r->digest(state) : 0);
    }
}

// One frame: corrects, then plays a tick with this side's `buttons` unless
// the frame stalls or is given back.
template <typename State>
TickResult rollbackTick(Rollback<State>* r, std::uint8_t buttons) {
    rollbackCorrect(r);
    const TickResult result = syncDecide(&r->sync);
    if (result == TickResult::kPlayed) {
        syncPushLocal(&r->sync, buttons);
        rollbackPlay(r, r->sync.frame);
        ++r->sync.frame;
        ++r->sync.stats.ticks;
    }
    return result;
}
