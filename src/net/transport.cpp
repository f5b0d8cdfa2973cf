#include "net/transport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/seed.h"

namespace {

constexpr enet_uint8 kReliableChannel = 0;
constexpr enet_uint8 kInputChannel = 1;
constexpr std::size_t kPeersAccepted = 2;  // the guest, and one more to refuse
constexpr int kFirstTtl = 2;               // past this side's router, dead before the other's

bool enetReady() {
    static bool ready = false;
    if (!ready && enet_initialize() == 0) {
        ready = true;
        std::atexit(enet_deinitialize);
    }
    return ready;
}

std::uint32_t clockProbe() {
    return static_cast<std::uint32_t>(clockNow());
}

// ENet's settings for the one peer: never drop an input packet to throttle,
// and give up after the same silence as the game does.
void tunePeer(ENetPeer* peer) {
    enet_peer_throttle_configure(peer, 1000, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
    enet_peer_timeout(peer, 0, kEndedAfter, kEndedAfter);
    enet_peer_ping_interval(peer, kInterruptedAfter / 5);
}

bool sendBytes(ENetPeer* peer, const std::uint8_t* bytes, std::size_t size, bool input) {
    if (peer == nullptr || size == 0) {
        return false;
    }
    ENetPacket* p = enet_packet_create(
        bytes, size, input ? ENET_PACKET_FLAG_UNSEQUENCED : ENET_PACKET_FLAG_RELIABLE);
    if (p == nullptr) {
        return false;
    }
    if (enet_peer_send(peer, input ? kInputChannel : kReliableChannel, p) != 0) {
        enet_packet_destroy(p);
        return false;
    }
    return true;
}

bool sendOn(ENetPeer* peer, const Packet& packet) {
    std::uint8_t bytes[kPacketMax];
    const std::size_t size = writePacket(packet, bytes);
    return sendBytes(peer, bytes, size, packet.kind == PacketKind::kInputs);
}

// Through the server: the packet's bytes behind the relay message's kind, on
// the channel and with the delivery it has on the direct way.
bool relayOn(ENetPeer* lobby, const Packet& packet) {
    std::uint8_t bytes[1 + kPacketMax];
    bytes[0] = static_cast<std::uint8_t>(MessageKind::kRelay);
    const std::size_t size = writePacket(packet, bytes + 1);
    return size > 0 && sendBytes(lobby, bytes, size + 1, packet.kind == PacketKind::kInputs);
}

// To the other game, whichever way it is reached.
bool sendToOther(NetLink* link, const Packet& packet) {
    if (link->way == Way::kRelayed) {
        return relayOn(link->lobby, packet);
    }
    return sendOn(link->peer, packet);
}

void sendMessage(NetLink* link, const Message& m) {
    std::uint8_t bytes[kMessageMax];
    sendBytes(link->lobby, bytes, writeMessage(m, bytes), false);
}

NetEvent end(NetLink* link, LinkEnd why) {
    link->report.why = why;
    link->report.ours = link->ours;
    link->state = LinkState::kEnded;
    if (link->peer != nullptr) {
        enet_peer_disconnect_later(link->peer, 0);
    }
    if (link->lobby != nullptr) {
        enet_peer_disconnect_later(link->lobby, 0);
    }
    enet_host_flush(link->host);
    return NetEvent::kEnded;
}

void sendHello(NetLink* link, std::uint32_t echo) {
    Packet p{};
    p.kind = PacketKind::kHello;
    link->probe = clockProbe();
    p.hello = Hello{link->ours, link->session, link->probe, echo};
    sendToOther(link, p);
}

void refuse(ENetPeer* peer, RefusalReason reason, const Versions& ours) {
    Packet p{};
    p.kind = PacketKind::kRefusal;
    p.refusal = Refused{reason, ours};
    sendOn(peer, p);
    enet_peer_disconnect_later(peer, 0);
}

std::uint32_t newSession() {
    std::uint32_t session = 0;
    while (session == 0) {
        session = static_cast<std::uint32_t>(freshSeed());
    }
    return session;
}

// Two games that reached each other need the server no more. The host, ready
// last, tells it so for its log and leaves, which closes the room; the guest
// leaves when told the room closed. A guest that left first would close the
// room under a host still in its handshake.
void leaveServerIfDirect(NetLink* link) {
    if (link->lobby == nullptr || link->way != Way::kDirect || !link->hosting) {
        return;
    }
    Message m{};
    m.kind = MessageKind::kDirect;
    sendMessage(link, m);
    enet_peer_disconnect_later(link->lobby, 0);
}

NetEvent takeHello(NetLink* link, const Hello& h) {
    link->report.theirs = h.versions;
    if (!sameVersions(h.versions, link->ours)) {
        countPacket(&link->drops, Drop::kVersion);
        if (link->hosting) {
            refuse(link->peer, RefusalReason::kVersion, link->ours);
        }
        return end(link, LinkEnd::kVersions);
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
    leaveServerIfDirect(link);
    return NetEvent::kReady;
}

std::uint32_t sessionOf(const Packet& p) {
    switch (p.kind) {
        case PacketKind::kStart:
            return p.start.session;
        case PacketKind::kInputs:
            return p.inputs.session;
        case PacketKind::kDigest:
            return p.digest.session;
        case PacketKind::kEnd:
            return p.end.session;
        case PacketKind::kError:
            return p.error.session;
        case PacketKind::kLeave:
            return p.leave.inputs.session;
        default:
            return 0;
    }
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
        return end(link, p.refusal.reason == RefusalReason::kVersion ? LinkEnd::kVersions
                                                                     : LinkEnd::kBusy);
    }
    if (p.kind == PacketKind::kError) {
        link->report.tick = p.error.tick;
        return end(link,
                   p.error.code == ErrorCode::kDesync ? LinkEnd::kDesync : LinkEnd::kProtocol);
    }
    return end(link, endOf(p.end.reason));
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

NetEvent takeConnect(NetLink* link, ENetPeer* peer) {
    // A guest's own connection, or the first guest of a host that waits for one.
    const bool welcome = peer == link->peer || (link->hosting && link->peer == nullptr &&
                                                link->state == LinkState::kListening);
    if (!welcome) {
        ++link->refused;
        refuse(peer, RefusalReason::kBusy, link->ours);
        return NetEvent::kNone;
    }
    link->peer = peer;
    tunePeer(peer);
    link->state = LinkState::kHandshake;
    link->lastHeard = clockNow();
    if (!link->hosting) {
        sendHello(link, 0);
    }
    return NetEvent::kNone;
}

// A disconnection carries why the other side closed (an EndReason), 0 when
// ENet gave up on it: an end report still unacknowledged when its socket
// closed does not arrive, the reason does.
NetEvent takeDisconnect(NetLink* link, ENetPeer* peer, enet_uint32 data) {
    if (peer != link->peer) {
        return NetEvent::kNone;  // a refused peer leaving
    }
    link->peer = nullptr;
    if (link->hosting && link->state == LinkState::kHandshake) {
        link->state = LinkState::kListening;  // a guest that gave up: wait for another
        return NetEvent::kNone;
    }
    if (link->state == LinkState::kReady && data == static_cast<enet_uint32>(EndReason::kLeft)) {
        return end(link, LinkEnd::kTheyLeft);
    }
    if (link->state == LinkState::kReady &&
        data == static_cast<enet_uint32>(EndReason::kFinished)) {
        return end(link, LinkEnd::kFinished);
    }
    return end(link, link->state == LinkState::kConnecting ? LinkEnd::kNoAnswer : LinkEnd::kCut);
}

// --- Meeting at the lobby server ---

// The server knows this game once it says what it wants: a room, or the one
// with the code.
void introduceSelf(NetLink* link) {
    tunePeer(link->lobby);
    const Endpoint local{ownAddressTowards(link->lobby->address.host), netPort(link)};
    const GameVersion version = makeGameVersion(link->ours.rules, link->ours.game);
    Message m{};
    if (link->hosting) {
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
    if (link->peer != nullptr) {
        enet_peer_reset(link->peer);
        link->peer = nullptr;
    }
    link->way = Way::kRelayed;
    link->state = LinkState::kHandshake;
}

void goRelayed(NetLink* link) {
    takeTheRelay(link);
    sendHello(link, 0);
}

// The server said where the other game is. Both open their router towards
// it; the guest connects a moment later, once the host's datagram has left.
void takeIntroduction(NetLink* link, const PeerAddresses& other) {
    link->other = other;
    link->introducedAt = clockNow();
    link->startedAt = link->introducedAt;
    link->introduced = true;
    if (!link->relayOnly && !oneRouter(other)) {
        sendShortLived(link->host->socket, other.seen.host, other.seen.port, kFirstTtl);
    }
    if (link->hosting) {
        link->state = LinkState::kListening;
    } else if (link->relayOnly) {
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
    if (link->peer == nullptr && since >= kPunchLead) {
        const Endpoint to = directTarget(link->other);
        ENetAddress at{to.host, to.port};
        link->peer = enet_host_connect(link->host, &at, 2, 0);
        if (link->peer == nullptr) {
            goRelayed(link);
        }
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
            return beforeMatch(link) ? end(link, LinkEnd::kServerRefused) : NetEvent::kNone;
        case MessageKind::kPeer:
            if (link->state == LinkState::kMeeting && !link->introduced) {
                takeIntroduction(link, m.peer);
            }
            return NetEvent::kNone;
        case MessageKind::kRelayed:
            return takeRelayed(link, m.relay, out);
        case MessageKind::kClosed:
            link->report.closing = m.closed;
            if (beforeMatch(link)) {
                return end(link, LinkEnd::kRoomClosed);
            }
            if (link->way == Way::kRelayed) {
                return end(link, LinkEnd::kCut);
            }
            enet_peer_disconnect_later(link->lobby, 0);  // the host left it: so does the guest
            return NetEvent::kNone;
        default:
            countPacket(&link->drops, Drop::kKind);  // only a game sends the others
            return NetEvent::kNone;
    }
}

NetEvent takeLobbyEvent(NetLink* link, const ENetEvent& e, Packet* out) {
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            link->atServer = true;
            introduceSelf(link);
            return NetEvent::kNone;
        case ENET_EVENT_TYPE_DISCONNECT: {
            link->lobby = nullptr;
            if (beforeMatch(link)) {
                return end(link, link->atServer ? LinkEnd::kServerLost : LinkEnd::kNoServer);
            }
            return link->way == Way::kRelayed ? end(link, LinkEnd::kCut) : NetEvent::kNone;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            Message m;
            const Malformed why = readMessage(e.packet->data, e.packet->dataLength, &m);
            enet_packet_destroy(e.packet);
            if (why != Malformed::kNone) {
                countPacket(&link->drops, why == Malformed::kKind ? Drop::kKind : Drop::kLength);
                return NetEvent::kNone;
            }
            return takeMessage(link, m, out);
        }
        case ENET_EVENT_TYPE_NONE:
            break;
    }
    return NetEvent::kNone;
}

NetEvent takeEvent(NetLink* link, const ENetEvent& e, Packet* out) {
    if (link->lobby != nullptr && e.peer == link->lobby) {
        return takeLobbyEvent(link, e, out);
    }
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            return takeConnect(link, e.peer);
        case ENET_EVENT_TYPE_DISCONNECT:
            return takeDisconnect(link, e.peer, e.data);
        case ENET_EVENT_TYPE_RECEIVE: {
            NetEvent ev = NetEvent::kNone;
            if (e.peer == link->peer) {
                link->lastHeard = clockNow();
                ev = takePacket(link, e.packet->data, e.packet->dataLength, out);
            } else {
                countPacket(&link->drops, Drop::kSession);  // from a peer turned away
            }
            enet_packet_destroy(e.packet);
            return ev;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
    }
    return NetEvent::kNone;
}

// The silences the game reacts to, on its own clock.
NetEvent checkSilence(NetLink* link) {
    const Millis now = clockNow();
    // At the server: until it answers, and for a guest until it is introduced;
    // a host's open room waits as long as the server keeps it.
    const bool meeting = link->state == LinkState::kMeeting &&
                         (!link->atServer || !link->hosting || link->code[0] == '\0');
    if (meeting && now - link->startedAt > kEndedAfter) {
        return end(link, LinkEnd::kNoServer);
    }
    const bool waiting = link->state == LinkState::kConnecting ||
                         (link->state == LinkState::kHandshake && !link->hosting);
    if (waiting && now - link->startedAt > kEndedAfter) {
        return end(link, LinkEnd::kNoAnswer);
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
        return end(link, LinkEnd::kSilence);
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

// A link about to open: cleared, with what a report of its failure names.
void openLink(NetLink* link, const char* address, std::uint16_t port, const Versions& ours) {
    std::memset(link, 0, sizeof *link);
    link->ours = ours;
    link->startedAt = clockNow();
    std::snprintf(link->report.address, sizeof link->report.address, "%s",
                  address != nullptr ? address : "");
    link->report.port = port;
}

bool openHost(NetLink* link, const ENetAddress* address, std::size_t peers) {
    if (!enetReady()) {
        return false;
    }
    link->host = enet_host_create(address, peers, 2, 0, 0);
    if (link->host == nullptr) {
        return false;
    }
    link->host->maximumPacketSize = kEnetPacketMax;
    return true;
}

bool failOpen(NetLink* link, LinkEnd why) {
    netClose(link);
    link->report.why = why;
    link->report.ours = link->ours;
    return false;
}

// Connects to the lobby server; the rest happens as it answers.
bool meetAt(NetLink* link, const MeetingPlace& place) {
    if (place.server[0] == '\0') {
        return failOpen(link, LinkEnd::kNoServerSet);
    }
    ENetAddress server{0, place.serverPort};
    if (enet_address_set_host(&server, place.server) != 0) {
        return failOpen(link, LinkEnd::kNoServer);
    }
    link->lobby = enet_host_connect(link->host, &server, 2, 0);
    if (link->lobby == nullptr) {
        return failOpen(link, LinkEnd::kNoServer);
    }
    link->relayOnly = place.relayOnly;
    std::memcpy(link->joinCode, place.code, kCodeLength);
    link->state = LinkState::kMeeting;
    return true;
}

}  // namespace

bool netHost(NetLink* link, const char* address, std::uint16_t port, const Versions& ours) {
    openLink(link, address, port, ours);
    ENetAddress at{ENET_HOST_ANY, port};
    if (address != nullptr && enet_address_set_host_ip(&at, address) != 0) {
        return failOpen(link, LinkEnd::kBadAddress);
    }
    if (!openHost(link, &at, kPeersAccepted)) {
        return failOpen(link, LinkEnd::kPortClosed);
    }
    link->hosting = true;
    link->state = LinkState::kListening;
    return true;
}

bool netJoin(NetLink* link, const char* address, std::uint16_t port, const Versions& ours) {
    openLink(link, address, port, ours);
    if (!openHost(link, nullptr, 1)) {
        return failOpen(link, LinkEnd::kNoSocket);
    }
    ENetAddress at{0, port};
    if (enet_address_set_host(&at, address) != 0) {
        return failOpen(link, LinkEnd::kUnknownHost);
    }
    link->peer = enet_host_connect(link->host, &at, 2, 0);
    if (link->peer == nullptr) {
        return failOpen(link, LinkEnd::kUnreachable);
    }
    // Tuned once connected: a throttle command queued before the connection
    // is acknowledged breaks it.
    link->state = LinkState::kConnecting;
    return true;
}

bool netHostAt(NetLink* link, const MeetingPlace& place, std::uint16_t port, const Versions& ours) {
    openLink(link, place.server, place.serverPort, ours);
    ENetAddress at{ENET_HOST_ANY, port};
    if (!openHost(link, &at, kPeersAccepted + 1)) {
        return failOpen(link, LinkEnd::kPortClosed);
    }
    link->hosting = true;
    return meetAt(link, place);
}

bool netJoinAt(NetLink* link, const MeetingPlace& place, const Versions& ours) {
    openLink(link, place.server, place.serverPort, ours);
    if (!openHost(link, nullptr, 2)) {
        return failOpen(link, LinkEnd::kNoSocket);
    }
    return meetAt(link, place);
}

std::uint16_t netPort(const NetLink* link) {
    ENetAddress at{};
    if (link->host == nullptr || enet_socket_get_address(link->host->socket, &at) != 0) {
        return 0;
    }
    return at.port;
}

NetEvent netService(NetLink* link, Packet* out) {
    if (link->host == nullptr || link->state == LinkState::kEnded ||
        link->state == LinkState::kClosed) {
        return link->state == LinkState::kEnded ? NetEvent::kEnded : NetEvent::kNone;
    }
    ENetEvent e;
    while (enet_host_service(link->host, &e, 0) > 0) {
        const NetEvent ev = takeEvent(link, e, out);
        if (ev != NetEvent::kNone) {
            return ev;
        }
    }
    tryDirect(link);
    return checkSilence(link);
}

bool netSend(NetLink* link, const Packet& packet) {
    return link->state != LinkState::kEnded && sendToOther(link, packet);
}

namespace {

// The peer the other game's packets come through.
ENetPeer* wayToOther(const NetLink* link) {
    return link->way == Way::kRelayed ? link->lobby : link->peer;
}

}  // namespace

void netBeginLeave(NetLink* link, EndReason reason, Millis waitMs) {
    ENetPeer* way = wayToOther(link);
    if (way != nullptr && link->state == LinkState::kReady) {
        Packet p{};
        p.kind = PacketKind::kEnd;
        p.end = End{link->session, reason, 0};
        sendToOther(link, p);
        enet_peer_disconnect_later(way, static_cast<enet_uint32>(reason));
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
    if (link->host == nullptr) {
        return true;
    }
    ENetPeer* way = wayToOther(link);
    bool gone = way == nullptr;
    ENetEvent e;
    while (!gone && enet_host_service(link->host, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(e.packet);
        }
        gone = e.type == ENET_EVENT_TYPE_DISCONNECT && e.peer == way;
    }
    if (gone || clockNow() >= link->drainUntil) {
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
    if (link->host != nullptr) {
        if (link->peer != nullptr) {
            const EndReason why = link->leaving != EndReason{} ? link->leaving : EndReason::kLeft;
            enet_peer_disconnect_now(link->peer, static_cast<enet_uint32>(why));
        }
        if (link->lobby != nullptr) {
            enet_peer_disconnect_now(link->lobby, 0);
        }
        enet_host_destroy(link->host);
    }
    link->host = nullptr;
    link->peer = nullptr;
    link->lobby = nullptr;
    if (link->state != LinkState::kEnded) {
        link->state = LinkState::kClosed;
    }
}
