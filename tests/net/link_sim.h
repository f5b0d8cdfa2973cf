#pragma once
// A simulated network between two games in one process, for tests and
// measurements: each datagram is delayed, jittered, lost (alone or in
// bursts), reordered or duplicated by a seeded generator, on a virtual clock
// in milliseconds that the caller moves. runLinkedMatch() plays both sides of
// a whole match over it, each side a Rollback session at 60 ticks a second.

#include <cstdint>
#include <memory>

#include "net/protocol.h"
#include "net/rollback.h"

using LinkMillis = std::int64_t;

// ENet's own bytes around one unsequenced packet (its protocol header with
// the sent time, the command header, the unsequenced group and the length),
// and the UDP and IPv4 headers.
constexpr int kEnetOverhead = 12;
constexpr int kUdpIpOverhead = 28;
constexpr int kLinkQueueMax = 512;  // datagrams in flight each way

struct LinkParams {
    int delayMs;         // one way
    int jitterMs;        // each datagram waits 0..jitterMs more
    int lossPercent;     // datagrams lost, in the long run
    int burstMean;       // mean datagrams lost together (1: each loss alone)
    int reorderPercent;  // datagrams held back behind later ones
    int duplicatePercent;
    std::uint64_t seed;
};

struct InFlight {
    LinkMillis due;
    std::uint32_t order;  // equal due times leave in sending order
    std::uint16_t size;
    std::uint8_t bytes[kPacketMax];
};

struct LinkDirection {
    InFlight queue[kLinkQueueMax];
    int count;
    int burstLeft;  // datagrams still to lose in the current burst
    std::uint64_t sent;
    std::uint64_t wireBytes;  // with ENet's, UDP's and IP's headers
};

struct LinkSim {
    LinkParams params;
    std::uint64_t rng;
    std::uint32_t order;
    LinkDirection way[2];  // way[0]: side 0 to side 1
};

void linkStart(LinkSim* link, const LinkParams& params);

// Sends a datagram from side `from` at `now`: it may be lost, delayed,
// duplicated. A full queue drops it, as a full socket buffer would.
void linkSend(LinkSim* link, int from, LinkMillis now, const std::uint8_t* bytes, std::size_t size);

// The next datagram due for side `to` by `now`, in due order; 0 when none.
std::size_t linkReceive(LinkSim* link, int to, LinkMillis now, std::uint8_t* out);

// One side's figures over a linked match.
struct SideReport {
    RollbackStats stats;
    DropCounts drops;
    std::uint64_t wireBytes;
    std::uint32_t packets;
    std::uint32_t confirmed;
    std::uint32_t desyncTick;
    std::uint64_t finalDigest;
};

// Mean ticks played again per correction; bytes a second on the wire over a
// match of `ticks` ticks.
double meanRollback(const RollbackStats& stats);
double wireBytesPerSecond(const SideReport& side, std::uint32_t ticks);

struct LinkedReport {
    SideReport side[2];
    int delay;
    bool finished;  // both sides confirmed every tick before the time limit
};

// What a test watches of a linked match: each side's states as they become
// final, every confirmed tick once and in order, the state after it (null
// were it no longer held, which the rollback never lets happen).
template <typename State>
struct LinkWatch {
    void (*confirmed)(void* context, int side, std::uint32_t tick, const State* state);
    void* context;
};

// Moves one side's traffic: takes every datagram due, then sends this frame's
// input packet and any new digest report.
void sideReceive(LinkSim* link, int side, LinkMillis now, InputSync* sync, DropCounts* drops);
void sideSend(LinkSim* link, int side, LinkMillis now, InputSync* sync);

// Frame k of a side that started at `start` is due at start + k * 1000 / 60.
LinkMillis frameDue(LinkMillis start, std::uint32_t frame);

// Plays `ticks` ticks on both sides over a link with `params`. script[p][t]
// is player p's input read at the frame that plays it at tick t; the first
// `delay` ticks play no input, as offline. The host (side 0) measures the
// round trip as twice the link's delay, starts half of it after sending the
// match start; the guest starts when the start arrives. `watch`, if given,
// sees each side's confirmed states.
template <typename State>
LinkedReport runLinkedMatch(const LinkParams& params, std::uint32_t ticks, const State& first,
                            void (*step)(State*, TickInput), std::uint64_t (*digest)(const State*),
                            const std::uint8_t* const script[2],
                            const LinkWatch<State>* watch = nullptr) {
    auto link = std::make_unique<LinkSim>();
    auto sides = std::make_unique<Rollback<State>[]>(2);
    linkStart(link.get(), params);
    const int delay = inputDelayFor(2 * params.delayMs);
    const std::uint32_t session = 0x5eed0000u ^ static_cast<std::uint32_t>(params.seed);
    LinkedReport report{};
    report.delay = delay;
    LinkMillis start[2] = {params.delayMs, params.delayMs + params.jitterMs / 2};
    std::uint32_t slot[2] = {0, 0};
    std::uint32_t watched[2] = {0, 0};
    for (int p = 0; p < 2; ++p) {
        rollbackStart(&sides[p], first, step, digest, p, delay, session);
    }
    const LinkMillis limit = frameDue(0, 3 * ticks) + 10000;
    for (LinkMillis now = 0; now < limit; ++now) {
        for (int p = 0; p < 2; ++p) {
            Rollback<State>* r = &sides[p];
            sideReceive(link.get(), p, now, &r->sync, &report.side[p].drops);
            if (now < frameDue(start[p], slot[p])) {
                continue;
            }
            ++slot[p];
            if (r->sync.frame < ticks) {
                const std::uint32_t t = r->sync.frame + static_cast<std::uint32_t>(delay);
                rollbackTick(r, t < ticks ? script[p][t] : 0);
            } else {
                rollbackCorrect(r);
            }
            sideSend(link.get(), p, now, &r->sync);
        }
        for (int p = 0; watch != nullptr && p < 2; ++p) {
            while (watched[p] < rollbackConfirmed(&sides[p])) {
                ++watched[p];
                watch->confirmed(watch->context, p, watched[p],
                                 rollbackStateAt(&sides[p], watched[p]));
            }
        }
        if (rollbackConfirmed(&sides[0]) >= ticks && rollbackConfirmed(&sides[1]) >= ticks) {
            report.finished = true;
            break;
        }
    }
    for (int p = 0; p < 2; ++p) {
        SideReport* side = &report.side[p];
        const State* last = rollbackStateAt(&sides[p], ticks);
        side->stats = sides[p].sync.stats;
        side->wireBytes = link->way[p].wireBytes;
        side->packets = static_cast<std::uint32_t>(link->way[p].sent);
        side->confirmed = rollbackConfirmed(&sides[p]);
        side->desyncTick = sides[p].sync.desyncTick;
        side->finalDigest = last != nullptr ? digest(last) : 0;
    }
    return report;
}

// The same inputs played offline, one tick after the other.
template <typename State>
std::uint64_t offlineDigest(std::uint32_t ticks, State state, void (*step)(State*, TickInput),
                            std::uint64_t (*digest)(const State*), int delay,
                            const std::uint8_t* const script[2]) {
    for (std::uint32_t t = 0; t < ticks; ++t) {
        TickInput in{};
        for (int p = 0; p < 2; ++p) {
            in.buttons[p] = t < static_cast<std::uint32_t>(delay) ? 0 : script[p][t];
        }
        step(&state, in);
    }
    return digest(&state);
}
