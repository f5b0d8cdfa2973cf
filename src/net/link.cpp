// The link's rules, whatever the wire: the hello and the handshake, the
// packets and their sessions, silence, the ends and the reports
// (net/link.h). Meeting at the lobby server is net/meeting.cpp's.

#include "net/link.h"

#include <cstdio>
#include <cstring>

#include "platform/seed.h"

namespace {

std::uint32_t clockProbe() {
    return static_cast<std::uint32_t>(clockNow());
}

std::uint32_t newSession() {
    std::uint32_t session = 0;
    while (session == 0) {
        session = static_cast<std::uint32_t>(freshSeed());
    }
    return session;
}

// A game packet inside a relay message. The desktop's inputs keep the
// delivery they have on the direct way (ENet carries it); a WebSocket has
// none to choose, so the page names its inputs as the ones the server may
// hand on unsequenced.
MessageKind relayKind(bool input) {
    return kPageLink && input ? MessageKind::kRelayQuick : MessageKind::kRelay;
}

}  // namespace

bool linkSendToOther(NetLink* link, const Packet& packet) {
    const bool input = packet.kind == PacketKind::kInputs;
    std::uint8_t bytes[1 + kPacketMax];
    if (link->way == Way::kRelayed) {
        bytes[0] = static_cast<std::uint8_t>(relayKind(input));
        const std::size_t size = writePacket(packet, bytes + 1);
        return size > 0 && wireToServer(link, bytes, size + 1, input);
    }
    const std::size_t size = writePacket(packet, bytes);
    return size > 0 && wireToOther(link, bytes, size, input);
}

void linkSayHello(NetLink* link, std::uint32_t echo) {
    Packet p{};
    p.kind = PacketKind::kHello;
    link->probe = clockProbe();
    p.hello = Hello{link->ours, link->session, link->probe, echo};
    linkSendToOther(link, p);
}

namespace {

Packet refusal(RefusalReason reason, const Versions& ours) {
    Packet p{};
    p.kind = PacketKind::kRefusal;
    p.refusal = Refused{reason, ours};
    return p;
}

NetEvent takeHello(NetLink* link, const Hello& h) {
    link->report.theirs = h.versions;
    if (!sameVersions(h.versions, link->ours)) {
        countPacket(&link->drops, Drop::kVersion);
        if (link->hosting) {
            linkSendToOther(link, refusal(RefusalReason::kVersion, link->ours));
        }
        return linkEnd(link, LinkEnd::kVersions);
    }
    if (link->hosting && h.session == 0) {
        countPacket(&link->drops, Drop::kNone);
        link->session = newSession();  // the guest's first hello
        linkSayHello(link, h.probe);
        return NetEvent::kNone;
    }
    const bool answered =
        h.echo == link->probe && h.session != 0 && (!link->hosting || h.session == link->session);
    if (!answered) {
        countPacket(&link->drops, Drop::kSession);
        return NetEvent::kNone;
    }
    countPacket(&link->drops, Drop::kNone);
    link->roundTrip = static_cast<Millis>(clockProbe() - h.echo);
    if (!link->hosting) {
        link->session = h.session;
        linkSayHello(link, h.probe);
    }
    link->state = LinkState::kReady;
    meetReady(link);
    return NetEvent::kReady;
}

LinkEnd endOf(EndReason reason) {
    switch (reason) {
        case EndReason::kFinished:
            return LinkEnd::kFinished;
        case EndReason::kLeft:
            return LinkEnd::kTheyLeft;
        case EndReason::kTimedOut:
            break;
    }
    return LinkEnd::kTheyLostUs;
}

NetEvent takeClosing(NetLink* link, const Packet& p) {
    if (p.kind == PacketKind::kRefusal) {
        link->report.theirs = p.refusal.versions;
        return linkEnd(link, p.refusal.reason == RefusalReason::kVersion ? LinkEnd::kVersions
                                                                         : LinkEnd::kBusy);
    }
    if (p.kind == PacketKind::kError) {
        link->report.tick = p.error.tick;
        return linkEnd(link,
                       p.error.code == ErrorCode::kDesync ? LinkEnd::kDesync : LinkEnd::kProtocol);
    }
    return linkEnd(link, endOf(p.end.reason));
}

}  // namespace

NetEvent linkTakePacket(NetLink* link, const std::uint8_t* bytes, std::size_t size, Packet* out) {
    const Drop why = readPacket(bytes, size, out);
    if (why != Drop::kNone) {
        countPacket(&link->drops, why);
        return NetEvent::kNone;
    }
    if (out->kind == PacketKind::kHello && link->state == LinkState::kHandshake) {
        return takeHello(link, out->hello);
    }
    if (out->kind == PacketKind::kHello || (out->kind == PacketKind::kRefusal && link->hosting)) {
        countPacket(&link->drops, Drop::kKind);  // a hello after the handshake, a refusal to a host
        return NetEvent::kNone;
    }
    if (out->kind == PacketKind::kRefusal) {
        countPacket(&link->drops, Drop::kNone);
        return takeClosing(link, *out);
    }
    if (link->state != LinkState::kReady || sessionOf(*out) != link->session) {
        countPacket(&link->drops, Drop::kSession);
        return NetEvent::kNone;
    }
    if (out->kind == PacketKind::kEnd || out->kind == PacketKind::kError) {
        countPacket(&link->drops, Drop::kNone);
        return takeClosing(link, *out);
    }
    return NetEvent::kPacket;  // counted by whoever takes it
}

namespace {

// The silences the game reacts to, on its own clock.
NetEvent checkSilence(NetLink* link) {
    const Millis now = clockNow();
    if (meetWaiting(link) && now - link->startedAt > kEndedAfter) {
        return linkEnd(link, LinkEnd::kNoServer);
    }
    const bool waiting = link->state == LinkState::kConnecting ||
                         (link->state == LinkState::kHandshake && !link->hosting);
    if (waiting && now - link->startedAt > kEndedAfter) {
        return linkEnd(link, LinkEnd::kNoAnswer);
    }
    if (link->state != LinkState::kReady) {
        return NetEvent::kNone;
    }
    const Millis silent = now - link->lastHeard;
    if (silent > kEndedAfter) {
        Packet p{};
        p.kind = PacketKind::kEnd;
        p.end = End{link->session, EndReason::kTimedOut, 0};
        linkSendToOther(link, p);
        return linkEnd(link, LinkEnd::kSilence);
    }
    if (silent > kInterruptedAfter && !link->interrupted) {
        link->interrupted = true;
        return NetEvent::kInterrupted;
    }
    if (silent <= kInterruptedAfter && link->interrupted) {
        link->interrupted = false;
        return NetEvent::kResumed;
    }
    return NetEvent::kNone;
}

}  // namespace

// --- What the wire reports ---

bool linkWelcomes(const NetLink* link) {
    // The first guest of a host that waits for one.
    return link->hosting && !wireReaches(link, Way::kDirect) &&
           link->state == LinkState::kListening;
}

void linkTurnAway(NetLink* link, Packet* out) {
    ++link->refused;
    *out = refusal(RefusalReason::kBusy, link->ours);
}

void linkOtherUp(NetLink* link) {
    link->state = LinkState::kHandshake;
    link->lastHeard = clockNow();
    if (!link->hosting) {
        linkSayHello(link, 0);
    }
}

// The direct way's disconnection carries why the other side closed (an
// EndReason), 0 when the wire gave up on it: an end report still
// unacknowledged when its socket closed does not arrive, the reason does.
NetEvent linkOtherGone(NetLink* link, std::uint32_t why) {
    if (link->hosting && link->state == LinkState::kHandshake) {
        link->state = LinkState::kListening;  // a guest that gave up: wait for another
        return NetEvent::kNone;
    }
    if (link->state == LinkState::kReady && why == static_cast<std::uint32_t>(EndReason::kLeft)) {
        return linkEnd(link, LinkEnd::kTheyLeft);
    }
    if (link->state == LinkState::kReady &&
        why == static_cast<std::uint32_t>(EndReason::kFinished)) {
        return linkEnd(link, LinkEnd::kFinished);
    }
    return linkEnd(link,
                   link->state == LinkState::kConnecting ? LinkEnd::kNoAnswer : LinkEnd::kCut);
}

NetEvent linkFromOther(NetLink* link, const std::uint8_t* bytes, std::size_t size, Packet* out) {
    link->lastHeard = clockNow();
    return linkTakePacket(link, bytes, size, out);
}

NetEvent linkEnd(NetLink* link, LinkEnd why) {
    // A host whose match was played keeps the server until the link closes:
    // the end of its match is still to be handed on to those who watch.
    const bool handingOn = link->hosting && link->state == LinkState::kReady;
    link->report.why = why;
    link->report.ours = link->ours;
    link->state = LinkState::kEnded;
    wireLeaveOther(link, 0);
    if (!handingOn) {
        wireLeaveServer(link, 0);
    }
    wireFlush(link);
    return NetEvent::kEnded;
}

void linkOpen(NetLink* link, const char* address, std::uint16_t port, const Versions& ours) {
    std::memset(link, 0, sizeof *link);
    link->ours = ours;
    link->startedAt = clockNow();
    std::snprintf(link->report.address, sizeof link->report.address, "%s",
                  address != nullptr ? address : "");
    link->report.port = port;
}

bool linkBeforeMatch(const NetLink* link) {
    return link->state != LinkState::kReady && link->state != LinkState::kEnded;
}

bool linkFailed(NetLink* link, LinkEnd why) {
    netClose(link);
    link->report.why = why;
    link->report.ours = link->ours;
    return false;
}

// --- The transport's own calls (net/transport.h) ---

NetEvent netService(NetLink* link, Packet* out) {
    if (!wireOpen(link) || link->state == LinkState::kEnded || link->state == LinkState::kClosed) {
        return link->state == LinkState::kEnded ? NetEvent::kEnded : NetEvent::kNone;
    }
    const NetEvent ev = wireService(link, out);
    if (ev != NetEvent::kNone) {
        return ev;
    }
    meetTryDirect(link);
    return checkSilence(link);
}

bool netSend(NetLink* link, const Packet& packet) {
    return link->state != LinkState::kEnded && linkSendToOther(link, packet);
}

void netBeginLeave(NetLink* link, EndReason reason, Millis waitMs) {
    if (wireReaches(link, link->way) && link->state == LinkState::kReady) {
        Packet p{};
        p.kind = PacketKind::kEnd;
        p.end = End{link->session, reason, 0};
        linkSendToOther(link, p);
        const auto why = static_cast<std::uint32_t>(reason);
        if (link->way == Way::kRelayed) {
            wireLeaveServer(link, why);
        } else {
            wireLeaveOther(link, why);
        }
        link->leaving = reason;
        // The end report must leave before the socket closes.
        netBeginDrain(link, waitMs);
        return;
    }
    netBeginDrain(link, 0);  // nothing to tell: closes at the next pass
}

void netBeginDrain(NetLink* link, Millis waitMs) {
    link->drainUntil = clockNow() + waitMs;
}

bool netDrainPass(NetLink* link) {
    if (!wireOpen(link)) {
        return true;
    }
    if (wireDrained(link) || clockNow() >= link->drainUntil) {
        netClose(link);
        return true;
    }
    return false;
}

void netLeave(NetLink* link, EndReason reason, Millis waitMs) {
    netBeginLeave(link, reason, waitMs);
    while (!netDrainPass(link)) {
        clockSleep(1);
    }
}

void netDrain(NetLink* link, Millis waitMs) {
    netBeginDrain(link, waitMs);
    while (!netDrainPass(link)) {
        clockSleep(1);
    }
}

void netClose(NetLink* link) {
    wireClose(link);
    if (link->state != LinkState::kEnded) {
        link->state = LinkState::kClosed;
    }
}
