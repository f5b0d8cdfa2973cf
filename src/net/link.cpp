// The link's rules, whatever the wire: the hello and the handshake, the
// lobby's messages, the relay, silence and the reports (net/link.h).

#include "net/link.h"

#include <cstdio>
#include <cstring>

#include "net/watch.h"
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

// To the other game, whichever way it is reached.
bool sendToOther(NetLink* link, const Packet& packet) {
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

void sendMessage(NetLink* link, const Message& m) {
    std::uint8_t bytes[kMessageMax];
    const std::size_t size = writeMessage(m, bytes);
    if (size > 0) {
        wireToServer(link, bytes, size, false);
    }
}

void sendHello(NetLink* link, std::uint32_t echo) {
    Packet p{};
    p.kind = PacketKind::kHello;
    link->probe = clockProbe();
    p.hello = Hello{link->ours, link->session, link->probe, echo};
    sendToOther(link, p);
}

Packet refusal(RefusalReason reason, const Versions& ours) {
    Packet p{};
    p.kind = PacketKind::kRefusal;
    p.refusal = Refused{reason, ours};
    return p;
}

// Two games that reached each other need the server only for those who
// watch: the host, ready last, tells it so for its log, and both stay, the
// host to hand its match on, both to hear how many watch. The room closes
// when either leaves.
void tellServerIfDirect(NetLink* link) {
    if (!wireReaches(link, Way::kRelayed) || link->way != Way::kDirect || !link->hosting) {
        return;
    }
    Message m{};
    m.kind = MessageKind::kDirect;
    sendMessage(link, m);
}

NetEvent takeHello(NetLink* link, const Hello& h) {
    link->report.theirs = h.versions;
    if (!sameVersions(h.versions, link->ours)) {
        countPacket(&link->drops, Drop::kVersion);
        if (link->hosting) {
            sendToOther(link, refusal(RefusalReason::kVersion, link->ours));
        }
        return linkEnd(link, LinkEnd::kVersions);
    }
    if (link->hosting && h.session == 0) {
        countPacket(&link->drops, Drop::kNone);
        link->session = newSession();  // the guest's first hello
        sendHello(link, h.probe);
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
        sendHello(link, h.probe);
    }
    link->state = LinkState::kReady;
    tellServerIfDirect(link);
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

NetEvent takePacket(NetLink* link, const std::uint8_t* bytes, std::size_t size, Packet* out) {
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

// --- Meeting at the lobby server ---

// The server knows this game once it says what it wants: a room, or the one
// with the code.
void introduceSelf(NetLink* link) {
    const Endpoint local = wireLocal(link);
    const GameVersion version = makeGameVersion(link->ours.rules, link->ours.game);
    Message m{};
    if (link->feed != nullptr) {
        m.kind = MessageKind::kWatch;
        m.join.protocol = kLobbyProtocol;
        m.join.version = version;
        std::memcpy(m.join.code, link->joinCode, kCodeLength);
    } else if (link->hosting) {
        m.kind = MessageKind::kOpen;
        m.open = OpenRoom{kLobbyProtocol, version, local};
    } else {
        m.kind = MessageKind::kJoin;
        m.join.protocol = kLobbyProtocol;
        m.join.version = version;
        std::memcpy(m.join.code, link->joinCode, kCodeLength);
        m.join.local = local;
    }
    sendMessage(link, m);
}

bool oneRouter(const PeerAddresses& other) {
    return other.seen.host == other.yours.host;
}

// Where the guest finds the host: on their own network behind one router,
// else where the server saw it.
Endpoint directTarget(const PeerAddresses& other) {
    return oneRouter(other) ? other.local : other.seen;
}

// From here on the other game is reached through the server: a direct
// attempt still under way is dropped, and the handshake starts over there.
void takeTheRelay(NetLink* link) {
    wireDropOther(link);
    link->way = Way::kRelayed;
    link->state = LinkState::kHandshake;
}

void goRelayed(NetLink* link) {
    takeTheRelay(link);
    sendHello(link, 0);
}

// The server said where the other game is. Where the direct way is worth
// trying, both open their router towards it and the guest connects a moment
// later, once the host's datagram has left; else the guest says hello
// through the server at once. The host waits either way and follows
// whichever way the hello comes.
void takeIntroduction(NetLink* link, const PeerAddresses& other) {
    link->other = other;
    link->introducedAt = clockNow();
    link->startedAt = link->introducedAt;
    link->introduced = true;
    const bool direct = directWorthTrying(other, link->relayOnly, kWireGoesDirect);
    if (direct && !oneRouter(other)) {
        wirePunch(link, other.seen);
    }
    if (link->hosting) {
        link->state = LinkState::kListening;
    } else if (!direct) {
        goRelayed(link);
    } else {
        link->state = LinkState::kConnecting;
    }
}

// The guest's direct attempt, and the relay when it did not stand in time.
void tryDirect(NetLink* link) {
    if (link->hosting || !link->introduced || link->way != Way::kDirect ||
        link->state != LinkState::kConnecting) {
        return;
    }
    const Millis since = clockNow() - link->introducedAt;
    if (since >= kDirectWait) {
        goRelayed(link);
        return;
    }
    if (since >= kPunchLead && !wireConnect(link, directTarget(link->other))) {
        goRelayed(link);
    }
}

// A game packet through the server. A host still waiting follows its guest's
// first hello onto the relay.
NetEvent takeRelayed(NetLink* link, const RelayBytes& relay, Packet* out) {
    const bool following =
        link->hosting && link->introduced &&
        (link->state == LinkState::kListening || link->state == LinkState::kHandshake);
    if (link->way != Way::kRelayed && !following) {
        countPacket(&link->drops, Drop::kSession);
        return NetEvent::kNone;
    }
    if (link->way != Way::kRelayed) {
        takeTheRelay(link);
    }
    link->lastHeard = clockNow();
    return takePacket(link, relay.bytes, relay.size, out);
}

// What the server hands a watcher of the match; nothing a player takes.
NetEvent takeWatched(NetLink* link, const Message& m) {
    if (link->feed == nullptr || !feedTake(link->feed, m)) {
        countPacket(&link->drops, Drop::kKind);
        return NetEvent::kNone;
    }
    countPacket(&link->drops, Drop::kNone);
    if (m.kind == MessageKind::kWatching && link->state == LinkState::kMeeting) {
        link->state = LinkState::kWatching;
    }
    return NetEvent::kNone;
}

bool beforeMatch(const NetLink* link) {
    return link->state != LinkState::kReady && link->state != LinkState::kEnded;
}

NetEvent takeMessage(NetLink* link, const Message& m, Packet* out) {
    switch (m.kind) {
        case MessageKind::kOpened:
            if (link->hosting && link->code[0] == '\0') {
                std::memcpy(link->code, m.code, kCodeLength);
                link->code[kCodeLength] = '\0';
            }
            return NetEvent::kNone;
        case MessageKind::kRefused:
            link->report.refusal = m.refused;
            return beforeMatch(link) ? linkEnd(link, LinkEnd::kServerRefused) : NetEvent::kNone;
        case MessageKind::kPeer:
            if (link->state == LinkState::kMeeting && !link->introduced) {
                takeIntroduction(link, m.peer);
            }
            return NetEvent::kNone;
        case MessageKind::kRelayed:
            return takeRelayed(link, m.relay, out);
        case MessageKind::kWatching:
        case MessageKind::kMatchStart:
        case MessageKind::kMatchInputs:
        case MessageKind::kMatchOver:
            return takeWatched(link, m);
        case MessageKind::kWatchers:
            link->watchers = m.watchers;
            return NetEvent::kNone;
        case MessageKind::kClosed:
            link->report.closing = m.closed;
            if (link->feed != nullptr) {
                link->feed->closed = true;  // what the server still holds comes first
                return NetEvent::kNone;
            }
            if (beforeMatch(link)) {
                return linkEnd(link, LinkEnd::kRoomClosed);
            }
            if (link->way == Way::kRelayed) {
                return linkEnd(link, LinkEnd::kCut);
            }
            // The other left it: the guest leaves too, the host keeps its
            // place until its link closes, to hand on the end of its match.
            if (!link->hosting) {
                wireLeaveServer(link, 0);
            }
            return NetEvent::kNone;
        default:
            countPacket(&link->drops, Drop::kKind);  // only a game sends the others
            return NetEvent::kNone;
    }
}

// The silences the game reacts to, on its own clock.
NetEvent checkSilence(NetLink* link) {
    const Millis now = clockNow();
    // At the server: until it answers, and for a guest until it is introduced;
    // a host's open room waits as long as the server keeps it.
    const bool meeting = link->state == LinkState::kMeeting &&
                         (!link->atServer || !link->hosting || link->code[0] == '\0');
    if (meeting && now - link->startedAt > kEndedAfter) {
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
        sendToOther(link, p);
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

// Starts towards the lobby server; the rest happens as it answers.
bool meetAt(NetLink* link, const MeetingPlace& place) {
    if (place.server[0] == '\0') {
        return linkFailed(link, LinkEnd::kNoServerSet);
    }
    const LinkEnd why = wireMeet(link, place);
    if (why != LinkEnd::kNone) {
        return linkFailed(link, why);
    }
    link->relayOnly = place.relayOnly;
    std::memcpy(link->joinCode, place.code, kCodeLength);
    link->state = LinkState::kMeeting;
    return true;
}

}  // namespace

// --- What the wire reports ---

void linkServerUp(NetLink* link) {
    link->atServer = true;
    introduceSelf(link);
}

NetEvent linkServerGone(NetLink* link) {
    if (beforeMatch(link)) {
        return linkEnd(link, link->atServer ? LinkEnd::kServerLost : LinkEnd::kNoServer);
    }
    return link->way == Way::kRelayed ? linkEnd(link, LinkEnd::kCut) : NetEvent::kNone;
}

NetEvent linkFromServer(NetLink* link, const std::uint8_t* bytes, std::size_t size, Packet* out) {
    Message m;
    const Malformed why = readMessage(bytes, size, &m);
    if (why != Malformed::kNone) {
        countPacket(&link->drops, why == Malformed::kKind ? Drop::kKind : Drop::kLength);
        return NetEvent::kNone;
    }
    return takeMessage(link, m, out);
}

void linkKeepArrival(NetLink* link, MessageRing* ring, const std::uint8_t* bytes, std::size_t size,
                     bool text) {
    const RingDrop why = ringPut(ring, bytes, size, text);
    if (why != RingDrop::kNone) {
        countPacket(&link->drops, why == RingDrop::kText ? Drop::kKind : Drop::kLength);
    }
}

NetEvent linkTakeArrivals(NetLink* link, MessageRing* ring, Packet* out) {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    while (ringTake(ring, &bytes, &size)) {
        const NetEvent ev = linkFromServer(link, bytes, size, out);
        if (ev != NetEvent::kNone) {
            return ev;
        }
    }
    return NetEvent::kNone;
}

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
        sendHello(link, 0);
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
    return takePacket(link, bytes, size, out);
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

bool linkFailed(NetLink* link, LinkEnd why) {
    netClose(link);
    link->report.why = why;
    link->report.ours = link->ours;
    return false;
}

bool directWorthTrying(const PeerAddresses& other, bool relayOnly, bool wireGoesDirect) {
    return wireGoesDirect && !relayOnly && other.seen.port != 0;
}

// --- The transport's own calls (net/transport.h) ---

bool netHostAt(NetLink* link, const MeetingPlace& place, std::uint16_t port, const Versions& ours) {
    linkOpen(link, place.server, place.serverPort, ours);
    if (!wireStart(link, true, port)) {
        link->report.port = port;  // the line names the game's own port, not the server's
        return linkFailed(link, LinkEnd::kPortClosed);
    }
    link->hosting = true;
    return meetAt(link, place);
}

bool netJoinAt(NetLink* link, const MeetingPlace& place, const Versions& ours) {
    linkOpen(link, place.server, place.serverPort, ours);
    if (!wireStart(link, false, 0)) {
        return linkFailed(link, LinkEnd::kNoSocket);
    }
    return meetAt(link, place);
}

bool netWatchAt(NetLink* link, const MeetingPlace& place, const Versions& ours, WatchFeed* feed) {
    linkOpen(link, place.server, place.serverPort, ours);
    if (!wireStart(link, false, 0)) {
        return linkFailed(link, LinkEnd::kNoSocket);
    }
    link->feed = feed;
    return meetAt(link, place);
}

bool netToServer(NetLink* link, const Message& m) {
    std::uint8_t bytes[kMessageMax];
    const std::size_t size = writeMessage(m, bytes);
    return size > 0 && link->atServer && wireToServer(link, bytes, size, false);
}

NetEvent netService(NetLink* link, Packet* out) {
    if (!wireOpen(link) || link->state == LinkState::kEnded || link->state == LinkState::kClosed) {
        return link->state == LinkState::kEnded ? NetEvent::kEnded : NetEvent::kNone;
    }
    const NetEvent ev = wireService(link, out);
    if (ev != NetEvent::kNone) {
        return ev;
    }
    tryDirect(link);
    return checkSilence(link);
}

bool netSend(NetLink* link, const Packet& packet) {
    return link->state != LinkState::kEnded && sendToOther(link, packet);
}

void netBeginLeave(NetLink* link, EndReason reason, Millis waitMs) {
    if (wireReaches(link, link->way) && link->state == LinkState::kReady) {
        Packet p{};
        p.kind = PacketKind::kEnd;
        p.end = End{link->session, reason, 0};
        sendToOther(link, p);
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
