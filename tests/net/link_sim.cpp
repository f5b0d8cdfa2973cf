/*
 * Carries datagrams between two sides in memory and moves each side's match traffic over them. A
 * send is counted, may be lost, and otherwise gets a due time and waits in its direction's queue
 * until the other side receives at or after that time. Every random choice draws from the one
 * generator in the link, so the same seed and the same order of calls give the same run. linkStart
 * has to come first, as it clears the queues and seeds that generator.
 */
#include "link_sim.h"

#include <cstring>

namespace {

std::uint32_t next(LinkSim* link) {
    // xorshift64*: small, fast, and the same on every machine.
    link->rng ^= link->rng >> 12;
    link->rng ^= link->rng << 25;
    link->rng ^= link->rng >> 27;
    return static_cast<std::uint32_t>((link->rng * 0x2545F4914F6CDD1DULL) >> 32);
}

int below(LinkSim* link, int n) {
    return n <= 0 ? 0 : static_cast<int>(next(link) % static_cast<std::uint32_t>(n));
}

bool chance(LinkSim* link, int percent) {
    return below(link, 100 * 1000) < percent * 1000;
}

// Starts bursts often enough that the share of datagrams lost is the one asked.
bool lost(LinkSim* link, LinkDirection* way) {
    if (way->burstLeft > 0) {
        --way->burstLeft;
        return true;
    }
    // With 10 % loss and a mean of 3, a burst starts on 10000 of 300000 draws and takes 1 to 5
    // datagrams, 3 on average. A mean of 1 leaves burstLeft at 0, so each loss stands alone.
    const int mean = link->params.burstMean < 1 ? 1 : link->params.burstMean;
    if (below(link, 100 * 1000 * mean) >= link->params.lossPercent * 1000) {
        return false;
    }
    way->burstLeft = below(link, 2 * mean - 1);  // 1 .. 2 * mean - 1 lost in all
    return true;
}

void enqueue(LinkSim* link, LinkDirection* way, LinkMillis due, const std::uint8_t* bytes,
             std::size_t size) {
    if (way->count == kLinkQueueMax) {
        return;
    }
    InFlight* d = &way->queue[way->count++];
    d->due = due;
    d->order = link->order++;
    d->size = static_cast<std::uint16_t>(size);
    std::memcpy(d->bytes, bytes, size);
}

LinkMillis arrival(LinkSim* link, LinkMillis now) {
    // With a delay of 30 and a jitter of 10 this gives 30 to 40 ms, and a datagram held back takes
    // 31 to 80.
    LinkMillis due = now + link->params.delayMs + below(link, link->params.jitterMs + 1);
    if (chance(link, link->params.reorderPercent)) {
        due += 1 + below(link, 40);  // behind the next few datagrams
    }
    return due;
}

}  // namespace

void linkStart(LinkSim* link, const LinkParams& params) {
    std::memset(link, 0, sizeof *link);
    link->params = params;
    // The added 1 keeps a seed of 0 from giving a zero state, which xorshift would never leave.
    link->rng = params.seed * 0x9E3779B97F4A7C15ULL + 1;
}

void linkSend(LinkSim* link, int from, LinkMillis now, const std::uint8_t* bytes,
              std::size_t size) {
    LinkDirection* way = &link->way[from];
    // Counted before the loss draw, so lost datagrams are in the figures; the link's own
    // duplicates are not.
    ++way->sent;
    way->wireBytes += size + kEnetOverhead + kUdpIpOverhead;
    // The size test also guards the fixed buffer that enqueue copies into.
    if (size > kPacketMax || lost(link, way)) {
        return;
    }
    enqueue(link, way, arrival(link, now), bytes, size);
    if (chance(link, link->params.duplicatePercent)) {
        enqueue(link, way, arrival(link, now), bytes, size);
    }
}

std::size_t linkReceive(LinkSim* link, int to, LinkMillis now, std::uint8_t* out) {
    LinkDirection* way = &link->way[1 - to];
    int first = -1;
    for (int k = 0; k < way->count; ++k) {
        const InFlight& d = way->queue[k];
        if (d.due <= now &&
            (first < 0 || d.due < way->queue[first].due ||
             (d.due == way->queue[first].due && d.order < way->queue[first].order))) {
            first = k;
        }
    }
    if (first < 0) {
        return 0;
    }
    const std::size_t size = way->queue[first].size;
    std::memcpy(out, way->queue[first].bytes, size);
    // The last entry fills the gap, so the queue is not kept in sending order; that is why the
    // scan above compares due times and then order.
    way->queue[first] = way->queue[--way->count];
    return size;
}

LinkMillis frameDue(LinkMillis start, std::uint32_t frame) {
    // Multiplying before dividing keeps the rounding from adding up: frames 1, 2 and 3 fall at 16,
    // 33 and 50 ms, frame 60 at exactly 1000.
    return start + static_cast<LinkMillis>(frame) * 1000 / 60;
}

void sideReceive(LinkSim* link, int side, LinkMillis now, InputSync* sync, DropCounts* drops) {
    std::uint8_t bytes[kPacketMax];
    Packet packet;
    while (const std::size_t size = linkReceive(link, side, now, bytes)) {
        Drop why = readPacket(bytes, size, &packet);
        if (why == Drop::kNone && packet.kind == PacketKind::kInputs) {
            why = syncTakeInputs(sync, packet.inputs);
        } else if (why == Drop::kNone && packet.kind == PacketKind::kDigest) {
            why = syncTakeDigest(sync, packet.digest);
        } else if (why == Drop::kNone) {
            why = Drop::kKind;  // nothing else travels during a match
        }
        countPacket(drops, why);
    }
}

void sideSend(LinkSim* link, int side, LinkMillis now, InputSync* sync) {
    std::uint8_t bytes[kPacketMax];
    Packet packet{};
    packet.kind = PacketKind::kInputs;
    packet.inputs = syncOutgoing(sync);
    if (const std::size_t size = writePacket(packet, bytes)) {
        linkSend(link, side, now, bytes, size);
    }
    packet.kind = PacketKind::kDigest;
    // The digest travels as a datagram of its own, so it can be lost or overtaken separately from
    // the inputs.
    if (syncOutgoingDigest(sync, &packet.digest)) {
        if (const std::size_t size = writePacket(packet, bytes)) {
            linkSend(link, side, now, bytes, size);
        }
    }
}

double meanRollback(const RollbackStats& stats) {
    return stats.rollbacks == 0 ? 0.0 : static_cast<double>(stats.rolledTicks) / stats.rollbacks;
}

double wireBytesPerSecond(const SideReport& side, std::uint32_t ticks) {
    return ticks == 0 ? 0.0 : static_cast<double>(side.wireBytes) * 60.0 / ticks;
}
