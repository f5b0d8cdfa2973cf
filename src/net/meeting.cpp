// The meeting at the lobby server, whatever the wire: what this game asks
// there, the introduction, the punch and the direct attempt, the relay, and
// the watcher's messages handed up to its session (net/transport.h).

#include <cstring>

#include "net/link.h"

namespace {

void sendMessage(NetLink* link, const Message& m) {
    std::uint8_t bytes[kMessageMax];
    const std::size_t size = writeMessage(m, bytes);
    if (size > 0) {
        wireToServer(link, bytes, size, false);
    }
}

// The server knows this game once it says what it wants: a room, the one
// with the code, or a seat to watch it.
void introduceSelf(NetLink* link) {
    const Meeting& at = link->meeting;
    const Endpoint local = wireLocal(link);
    const GameVersion version = makeGameVersion(link->ours.rules, link->ours.game);
    Message m{};
    if (at.watching) {
        m.kind = MessageKind::kWatch;
        m.join.protocol = kLobbyProtocol;
        m.join.version = version;
        std::memcpy(m.join.code, at.joinCode, kCodeLength);
    } else if (link->hosting) {
        m.kind = MessageKind::kOpen;
        m.open = OpenRoom{kLobbyProtocol, version, local};
    } else {
        m.kind = MessageKind::kJoin;
        m.join.protocol = kLobbyProtocol;
        m.join.version = version;
        std::memcpy(m.join.code, at.joinCode, kCodeLength);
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
    linkSayHello(link, 0);
}

// The server said where the other game is. Where the direct way is worth
// trying, both open their router towards it and the guest connects a moment
// later, once the host's datagram has left; else the guest says hello
// through the server at once. The host waits either way and follows
// whichever way the hello comes.
void takeIntroduction(NetLink* link, const PeerAddresses& other) {
    Meeting* at = &link->meeting;
    at->other = other;
    at->introducedAt = clockNow();
    link->startedAt = at->introducedAt;
    at->introduced = true;
    const bool direct = directWorthTrying(other, at->relayOnly, kWireGoesDirect);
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

// A game packet through the server. A host still waiting follows its guest's
// first hello onto the relay.
NetEvent takeRelayed(NetLink* link, const RelayBytes& relay, Packet* out) {
    const bool following =
        link->hosting && link->meeting.introduced &&
        (link->state == LinkState::kListening || link->state == LinkState::kHandshake);
    if (link->way != Way::kRelayed && !following) {
        countPacket(&link->drops, Drop::kSession);
        return NetEvent::kNone;
    }
    if (link->way != Way::kRelayed) {
        takeTheRelay(link);
    }
    link->lastHeard = clockNow();
    return linkTakePacket(link, relay.bytes, relay.size, out);
}

// What the server hands a watcher, up to its session; nothing a player takes.
NetEvent handUp(NetLink* link, const Message& m) {
    if (!link->meeting.watching) {
        countPacket(&link->drops, Drop::kKind);
        return NetEvent::kNone;
    }
    countPacket(&link->drops, Drop::kNone);
    if (m.kind == MessageKind::kWatching && link->state == LinkState::kMeeting) {
        link->state = LinkState::kWatching;
    }
    link->handed = m;
    return NetEvent::kHanded;
}

// The room closed: before the match the link ends; after it, a relayed
// match is cut, while a direct one goes on without the server.
NetEvent takeClosed(NetLink* link, const Message& m) {
    link->report.closing = m.closed;
    if (link->meeting.watching) {
        link->handed = m;  // what the server still holds came first
        return NetEvent::kHanded;
    }
    if (linkBeforeMatch(link)) {
        return linkEnd(link, LinkEnd::kRoomClosed);
    }
    if (link->way == Way::kRelayed) {
        return linkEnd(link, LinkEnd::kCut);
    }
    // The other left it: the guest leaves too, the host keeps its place
    // until its link closes, to hand on the end of its match.
    if (!link->hosting) {
        wireLeaveServer(link, 0);
    }
    return NetEvent::kNone;
}

NetEvent takeMessage(NetLink* link, const Message& m, Packet* out) {
    Meeting* at = &link->meeting;
    switch (m.kind) {
        case MessageKind::kOpened:
            if (link->hosting && at->code[0] == '\0') {
                std::memcpy(at->code, m.code, kCodeLength);
                at->code[kCodeLength] = '\0';
            }
            return NetEvent::kNone;
        case MessageKind::kRefused:
            link->report.refusal = m.refused;
            return linkBeforeMatch(link) ? linkEnd(link, LinkEnd::kServerRefused) : NetEvent::kNone;
        case MessageKind::kPeer:
            if (link->state == LinkState::kMeeting && !at->introduced) {
                takeIntroduction(link, m.peer);
            }
            return NetEvent::kNone;
        case MessageKind::kRelayed:
            return takeRelayed(link, m.relay, out);
        case MessageKind::kWatching:
        case MessageKind::kMatchStart:
        case MessageKind::kMatchInputs:
        case MessageKind::kMatchOver:
            return handUp(link, m);
        case MessageKind::kWatchers:
            at->watchers = m.watchers;
            return NetEvent::kNone;
        case MessageKind::kClosed:
            return takeClosed(link, m);
        default:
            countPacket(&link->drops, Drop::kKind);  // only a game sends the others
            return NetEvent::kNone;
    }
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
    link->meeting.relayOnly = place.relayOnly;
    std::memcpy(link->meeting.joinCode, place.code, kCodeLength);
    link->state = LinkState::kMeeting;
    return true;
}

// A link towards the server at `place`, its own end opened first.
bool openTowards(NetLink* link, const MeetingPlace& place, const Versions& ours) {
    linkOpen(link, place.server, place.serverPort, ours);
    if (!wireStart(link, false, 0)) {
        return linkFailed(link, LinkEnd::kNoSocket);
    }
    return true;
}

}  // namespace

// --- What the wire reports ---

void meetServerUp(NetLink* link) {
    link->meeting.atServer = true;
    introduceSelf(link);
}

NetEvent meetServerGone(NetLink* link) {
    if (linkBeforeMatch(link)) {
        return linkEnd(link, link->meeting.atServer ? LinkEnd::kServerLost : LinkEnd::kNoServer);
    }
    return link->way == Way::kRelayed ? linkEnd(link, LinkEnd::kCut) : NetEvent::kNone;
}

NetEvent meetFromServer(NetLink* link, const std::uint8_t* bytes, std::size_t size, Packet* out) {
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
        const NetEvent ev = meetFromServer(link, bytes, size, out);
        if (ev != NetEvent::kNone) {
            return ev;
        }
    }
    return NetEvent::kNone;
}

// --- What the link asks of the meeting ---

// Two games that reached each other need the server only for those who
// watch: the host, ready last, tells it so for its log, and both stay, the
// host to hand its match on, both to hear how many watch. The room closes
// when either leaves.
void meetReady(NetLink* link) {
    if (!wireReaches(link, Way::kRelayed) || link->way != Way::kDirect || !link->hosting) {
        return;
    }
    Message m{};
    m.kind = MessageKind::kDirect;
    sendMessage(link, m);
}

void meetTryDirect(NetLink* link) {
    const Meeting& at = link->meeting;
    if (link->hosting || !at.introduced || link->way != Way::kDirect ||
        link->state != LinkState::kConnecting) {
        return;
    }
    const Millis since = clockNow() - at.introducedAt;
    if (since >= kDirectWait) {
        goRelayed(link);
        return;
    }
    if (since >= kPunchLead && !wireConnect(link, directTarget(at.other))) {
        goRelayed(link);
    }
}

bool meetWaiting(const NetLink* link) {
    const Meeting& at = link->meeting;
    return link->state == LinkState::kMeeting &&
           (!at.atServer || !link->hosting || at.code[0] == '\0');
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
    return openTowards(link, place, ours) && meetAt(link, place);
}

bool netWatchAt(NetLink* link, const MeetingPlace& place, const Versions& ours) {
    if (!openTowards(link, place, ours)) {
        return false;
    }
    link->meeting.watching = true;
    return meetAt(link, place);
}

bool netToServer(NetLink* link, const Message& m) {
    std::uint8_t bytes[kMessageMax];
    const std::size_t size = writeMessage(m, bytes);
    return size > 0 && link->meeting.atServer && wireToServer(link, bytes, size, false);
}

const char* netRoomCode(const NetLink* link) {
    return link->meeting.code;
}

int netWatchers(const NetLink* link) {
    return link->meeting.watchers;
}
