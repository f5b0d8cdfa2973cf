// The desktop's wire: ENet over UDP (Debian's libenet-dev). One ENet host a
// link, with a peer for the other game on the direct way and one for the
// lobby server; the handshake, the ends and the reports on channel 0, the
// inputs unsequenced on channel 1.

#include <cstdlib>

#include "net/link.h"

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

// A game that connects while the link has its other game, or wants none:
// told it is busy, and let go once that left.
void turnAway(NetLink* link, ENetPeer* peer) {
    Packet p;
    linkTurnAway(link, &p);
    std::uint8_t bytes[kPacketMax];
    sendBytes(peer, bytes, writePacket(p, bytes), false);
    enet_peer_disconnect_later(peer, 0);
}

NetEvent takeServerEvent(NetLink* link, const ENetEvent& e, Packet* out) {
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            tunePeer(link->wire.lobby);
            meetServerUp(link);
            return NetEvent::kNone;
        case ENET_EVENT_TYPE_DISCONNECT:
            link->wire.lobby = nullptr;
            return meetServerGone(link);
        case ENET_EVENT_TYPE_RECEIVE: {
            const NetEvent ev = meetFromServer(link, e.packet->data, e.packet->dataLength, out);
            enet_packet_destroy(e.packet);
            return ev;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
    }
    return NetEvent::kNone;
}

// A guest's own connection, or the first guest of a host that waits for one.
NetEvent takeConnect(NetLink* link, ENetPeer* peer) {
    if (peer != link->wire.peer && !linkWelcomes(link)) {
        turnAway(link, peer);
        return NetEvent::kNone;
    }
    link->wire.peer = peer;
    tunePeer(peer);
    linkOtherUp(link);
    return NetEvent::kNone;
}

NetEvent takeEvent(NetLink* link, const ENetEvent& e, Packet* out) {
    if (link->wire.lobby != nullptr && e.peer == link->wire.lobby) {
        return takeServerEvent(link, e, out);
    }
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            return takeConnect(link, e.peer);
        case ENET_EVENT_TYPE_DISCONNECT:
            if (e.peer != link->wire.peer) {
                return NetEvent::kNone;  // a refused peer leaving
            }
            link->wire.peer = nullptr;
            return linkOtherGone(link, e.data);
        case ENET_EVENT_TYPE_RECEIVE: {
            NetEvent ev = NetEvent::kNone;
            if (e.peer == link->wire.peer) {
                ev = linkFromOther(link, e.packet->data, e.packet->dataLength, out);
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

bool openHost(NetLink* link, const ENetAddress* address, std::size_t peers) {
    if (!enetReady()) {
        return false;
    }
    link->wire.host = enet_host_create(address, peers, 2, 0, 0);
    if (link->wire.host == nullptr) {
        return false;
    }
    link->wire.host->maximumPacketSize = kEnetPacketMax;
    return true;
}

// Connects towards the lobby server at `host`: false when ENet cannot start to.
bool towardsServer(NetLink* link, std::uint32_t host, std::uint16_t port) {
    ENetAddress server{host, port};
    link->wire.lobby = enet_host_connect(link->wire.host, &server, 2, 0);
    return link->wire.lobby != nullptr;
}

// Starts looking `name` up: the resolver may take seconds, and the frames
// go on meanwhile.
void startLookup(NetLink* link, const char* name, std::uint16_t port, bool server) {
    link->wire.lookup = lookupStart(name);
    link->wire.lookingUpServer = server;
    link->wire.lookupPort = port;
}

// Once the name came back, the connection towards it: the server's, or the
// host's on the direct way. kNone while it is looked up, or once connecting;
// the end when the name has no address or ENet cannot connect to it.
NetEvent takeLookup(NetLink* link) {
    std::uint32_t host = 0;
    const LookupState state = lookupPoll(link->wire.lookup, &host);
    if (state == LookupState::kWaiting) {
        return NetEvent::kNone;
    }
    lookupForget(link->wire.lookup);
    link->wire.lookup = nullptr;
    const bool found = state == LookupState::kFound;
    if (link->wire.lookingUpServer) {
        const bool connecting = found && towardsServer(link, host, link->wire.lookupPort);
        return connecting ? NetEvent::kNone : meetServerGone(link);
    }
    if (!found) {
        return linkEnd(link, LinkEnd::kUnknownHost);
    }
    const ENetAddress at{host, link->wire.lookupPort};
    link->wire.peer = enet_host_connect(link->wire.host, &at, 2, 0);
    return link->wire.peer != nullptr ? NetEvent::kNone : linkEnd(link, LinkEnd::kUnreachable);
}

// The peer the other game's packets come through.
ENetPeer* wayToOther(const NetLink* link) {
    return link->way == Way::kRelayed ? link->wire.lobby : link->wire.peer;
}

}  // namespace

// --- The wire (net/link.h) ---

bool wireStart(NetLink* link, bool hosting, std::uint16_t port) {
    if (!hosting) {
        return openHost(link, nullptr, 2);
    }
    ENetAddress at{ENET_HOST_ANY, port};
    return openHost(link, &at, kPeersAccepted + 1);
}

LinkEnd wireMeet(NetLink* link, const MeetingPlace& place) {
    std::uint32_t host = 0;
    if (readIpNumber(place.server, &host)) {
        return towardsServer(link, host, place.serverPort) ? LinkEnd::kNone : LinkEnd::kNoServer;
    }
    startLookup(link, place.server, place.serverPort, true);
    return LinkEnd::kNone;
}

bool wireOpen(const NetLink* link) {
    return link->wire.host != nullptr;
}

NetEvent wireService(NetLink* link, Packet* out) {
    if (link->wire.lookup != nullptr) {
        const NetEvent ev = takeLookup(link);
        if (ev != NetEvent::kNone || link->wire.lookup != nullptr) {
            return ev;
        }
    }
    ENetEvent e;
    while (enet_host_service(link->wire.host, &e, 0) > 0) {
        const NetEvent ev = takeEvent(link, e, out);
        if (ev != NetEvent::kNone) {
            return ev;
        }
    }
    return NetEvent::kNone;
}

bool wireToOther(NetLink* link, const std::uint8_t* bytes, std::size_t size, bool input) {
    return sendBytes(link->wire.peer, bytes, size, input);
}

bool wireToServer(NetLink* link, const std::uint8_t* bytes, std::size_t size, bool input) {
    return sendBytes(link->wire.lobby, bytes, size, input);
}

Endpoint wireLocal(const NetLink* link) {
    const std::uint32_t towards = link->wire.lobby != nullptr ? link->wire.lobby->address.host : 0;
    return Endpoint{ownAddressTowards(towards), netPort(link)};
}

void wirePunch(NetLink* link, const Endpoint& to) {
    if (link->wire.host != nullptr) {
        sendShortLived(link->wire.host->socket, to.host, to.port, kFirstTtl);
    }
}

bool wireConnect(NetLink* link, const Endpoint& to) {
    if (link->wire.peer == nullptr && link->wire.host != nullptr) {
        ENetAddress at{to.host, to.port};
        link->wire.peer = enet_host_connect(link->wire.host, &at, 2, 0);
    }
    return link->wire.peer != nullptr;
}

void wireDropOther(NetLink* link) {
    if (link->wire.peer != nullptr) {
        enet_peer_reset(link->wire.peer);
        link->wire.peer = nullptr;
    }
}

bool wireReaches(const NetLink* link, Way way) {
    return (way == Way::kRelayed ? link->wire.lobby : link->wire.peer) != nullptr;
}

void wireLeaveOther(NetLink* link, std::uint32_t why) {
    if (link->wire.peer != nullptr) {
        enet_peer_disconnect_later(link->wire.peer, why);
    }
}

void wireLeaveServer(NetLink* link, std::uint32_t why) {
    if (link->wire.lobby != nullptr) {
        enet_peer_disconnect_later(link->wire.lobby, why);
    }
}

void wireFlush(NetLink* link) {
    if (link->wire.host != nullptr) {
        enet_host_flush(link->wire.host);
    }
}

bool wireDrained(NetLink* link) {
    ENetPeer* way = wayToOther(link);
    bool gone = way == nullptr;
    ENetEvent e;
    while (!gone && enet_host_service(link->wire.host, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(e.packet);
        }
        gone = e.type == ENET_EVENT_TYPE_DISCONNECT && e.peer == way;
    }
    return gone;
}

void wireClose(NetLink* link) {
    Wire* w = &link->wire;
    if (w->host != nullptr) {
        enet_host_flush(w->host);  // what is queued leaves before the queues are dropped
        if (w->peer != nullptr) {
            const EndReason why = link->leaving != EndReason{} ? link->leaving : EndReason::kLeft;
            enet_peer_disconnect_now(w->peer, static_cast<enet_uint32>(why));
        }
        if (w->lobby != nullptr) {
            enet_peer_disconnect_now(w->lobby, 0);
        }
        enet_host_destroy(w->host);
    }
    lookupForget(w->lookup);  // a worker still looking finishes alone
    *w = Wire{};
}

// --- The direct way, the desktop's alone (net/transport.h) ---

bool netHost(NetLink* link, const char* address, std::uint16_t port, const Versions& ours) {
    linkOpen(link, address, port, ours);
    ENetAddress at{ENET_HOST_ANY, port};
    if (address != nullptr && enet_address_set_host_ip(&at, address) != 0) {
        return linkFailed(link, LinkEnd::kBadAddress);
    }
    if (!openHost(link, &at, kPeersAccepted)) {
        return linkFailed(link, LinkEnd::kPortClosed);
    }
    link->hosting = true;
    link->state = LinkState::kListening;
    return true;
}

bool netJoin(NetLink* link, const char* address, std::uint16_t port, const Versions& ours) {
    linkOpen(link, address, port, ours);
    if (!openHost(link, nullptr, 1)) {
        return linkFailed(link, LinkEnd::kNoSocket);
    }
    // Tuned once connected: a throttle command queued before the connection
    // is acknowledged breaks it.
    link->state = LinkState::kConnecting;
    ENetAddress at{0, port};
    if (!readIpNumber(address, &at.host)) {
        startLookup(link, address, port, false);  // kUnknownHost later when it has no address
        return true;
    }
    link->wire.peer = enet_host_connect(link->wire.host, &at, 2, 0);
    return link->wire.peer != nullptr || linkFailed(link, LinkEnd::kUnreachable);
}

std::uint16_t netPort(const NetLink* link) {
    ENetAddress at{};
    if (link->wire.host == nullptr || enet_socket_get_address(link->wire.host->socket, &at) != 0) {
        return 0;
    }
    return at.port;
}

void netCheckServer(const MeetingPlace&) {}

ServerCheck netServerCheck() {
    return ServerCheck::kThere;
}
