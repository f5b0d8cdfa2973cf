#include "server/enet_side.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kWaitingDataMax = 64 * 1024;  // ENet's buffers for one peer
// Datagrams wait here while the loop is busy: a thousand watchers'
// acknowledgements come in bursts that overflowed ENet's own 256 kB. The
// kernel holds it to net.core.rmem_max, and it costs memory only when full.
constexpr int kReceiveBuffer = 4 * 1024 * 1024;
constexpr enet_uint32 kSilenceMax = 10000;  // ms

// A connection request is at least a header without its sent time and the
// connect command; ENet's answer, the header with its sent time and the
// verify command, is shorter.
constexpr std::size_t kRequestLeast = 2 + sizeof(ENetProtocolConnect);
constexpr std::size_t kAnswerBytes = sizeof(ENetProtocolHeader) + sizeof(ENetProtocolVerifyConnect);
static_assert(kAnswerBytes < kRequestLeast);
// An answer held back waits this long (ms) for its resend: past kHalfOpenMax.
constexpr enet_uint32 kAnswerHeld = 3600 * 1000;
// An answer paid for goes again at least this long (ms) after the last: ENet
// doubles it once sent, and the answer is held again long before that.
constexpr enet_uint32 kAnswerGap = 250;

// The side whose host this thread is servicing: ENet's intercept has no
// other way back to it.
thread_local EnetSide* tServiced = nullptr;

std::uint16_t read16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

std::uint32_t networkOf(std::uint32_t host) {
    return ntohl(host) >> 8;
}

bool halfOpenFrom(const ENetPeer& peer, const ENetAddress& at) {
    return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT && peer.address.host == at.host &&
           peer.address.port == at.port;
}

// A half-open peer watched from its first sight on: its request paid for
// one answer.
EnetWatch* watchHalfOpen(EnetSide* side, std::size_t k, Millis now) {
    EnetWatch* w = &side->watch[k];
    if (w->halfOpenSince == 0) {
        w->halfOpenSince = std::max<Millis>(now, 1);
        w->heardAgain = false;
        w->heard = kRequestLeast;
    }
    return w;
}

// More bytes from a half-open peer: it asked again or spoke before its
// acknowledgement came.
void hearHalfOpen(EnetSide* side, std::size_t k, std::size_t size, Millis now) {
    EnetWatch* w = watchHalfOpen(side, k, now);
    w->heard += size;
    w->heardAgain = true;
}

bool pastItsTime(const EnetWatch& w, Millis now) {
    return now - w.halfOpenSince >= (w.heardAgain ? kHalfOpenLongest : kHalfOpenMax);
}

// The connection id of a request (as ENet keeps it, unconverted); 0 when
// cut short, which ENet drops.
enet_uint32 connectIdOf(const std::uint8_t* bytes, std::size_t size) {
    const std::size_t header = (read16(bytes) & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? 4 : 2;
    enet_uint32 id = 0;
    if (size >= header + sizeof(ENetProtocolConnect)) {
        std::memcpy(&id, bytes + header + offsetof(ENetProtocolConnect, connectID), sizeof id);
    }
    return id;
}

// A request that repeats one still half open (its answer was lost; ENet
// ignores it) pays for that answer again. Any other over the bounds is
// dropped, and one within them taken.
bool takeRequest(EnetSide* side, const ENetAddress& from, const std::uint8_t* bytes,
                 std::size_t size, Millis now) {
    const enet_uint32 id = connectIdOf(bytes, size);
    for (std::size_t k = 0; k < side->host->peerCount; ++k) {
        if (halfOpenFrom(side->host->peers[k], from) && side->host->peers[k].connectID == id) {
            hearHalfOpen(side, k, size, now);
            return true;
        }
    }
    const HalfOpenBound over = halfOpenBound(side->bounds, side->halfOpenFrom.data(),
                                             side->halfOpenFrom.size(), from.host);
    if (over != HalfOpenBound::kNone) {
        ++(over == HalfOpenBound::kAddress ? side->counts.refusedAddress
                                           : side->counts.refusedNetwork);
        return false;
    }
    side->halfOpenFrom.push_back(from.host);  // until the next count, whether ENet takes it or not
    return true;
}

// Every datagram before ENet handles it: false drops it.
bool takeDatagram(EnetSide* side, Millis now) {
    const ENetHost& host = *side->host;
    const std::uint8_t* bytes = host.receivedData;
    const std::size_t size = host.receivedDataLength;
    if (isConnectionRequest(bytes, size)) {
        return takeRequest(side, host.receivedAddress, bytes, size, now);
    }
    if (size < 2) {
        return true;  // ENet drops it
    }
    const std::size_t peer = read16(bytes) & ENET_PROTOCOL_MAXIMUM_PEER_ID;
    if (peer < host.peerCount && halfOpenFrom(host.peers[peer], host.receivedAddress)) {
        hearHalfOpen(side, peer, size, now);
    }
    return true;
}

int ENET_CALLBACK intercept(ENetHost* host, ENetEvent*) {
    EnetSide* side = tServiced;
    if (side == nullptr || side->host != host) {
        return 0;
    }
    return takeDatagram(side, clockNow()) ? 0 : 1;
}

// The half-open peer's answer goes again only once its sender has sent as
// many bytes as all its answers so far and this one: until then it waits,
// and ENet's resends (from half a second on, doubling) never come.
void holdAnswer(ENetPeer* peer, const EnetWatch& w, enet_uint32 serviceTime) {
    for (ENetListIterator it = enet_list_begin(&peer->sentReliableCommands);
         it != enet_list_end(&peer->sentReliableCommands); it = enet_list_next(it)) {
        auto* sent = reinterpret_cast<ENetOutgoingCommand*>(it);
        const bool paid = w.heard >= (sent->sendAttempts + 1u) * kAnswerBytes;
        sent->roundTripTimeout =
            paid ? std::max<enet_uint32>(serviceTime - sent->sentTime, kAnswerGap) : kAnswerHeld;
    }
}

}  // namespace

HalfOpenBound halfOpenBound(const HalfOpenBounds& bounds, const std::uint32_t* halfOpen,
                            std::size_t count, std::uint32_t from) {
    int address = 0;
    int network = 0;
    for (std::size_t k = 0; k < count; ++k) {
        address += halfOpen[k] == from;
        network += networkOf(halfOpen[k]) == networkOf(from);
    }
    if (address >= bounds.address) {
        return HalfOpenBound::kAddress;
    }
    return network >= bounds.network ? HalfOpenBound::kNetwork : HalfOpenBound::kNone;
}

bool isConnectionRequest(const std::uint8_t* bytes, std::size_t size) {
    if (size < 2) {
        return false;
    }
    const std::uint16_t word = read16(bytes);
    const std::size_t header = (word & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? 4 : 2;
    return (word & ENET_PROTOCOL_MAXIMUM_PEER_ID) == ENET_PROTOCOL_MAXIMUM_PEER_ID &&
           (word & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) == 0 && size > header &&
           (bytes[header] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}

bool enetReady() {
    static bool ready = false;
    if (!ready && enet_initialize() == 0) {
        ready = true;
        std::atexit(enet_deinitialize);
    }
    return ready;
}

bool enetOpen(EnetSide* side, const char* address, int slots, int perAddress, std::uint16_t* port) {
    ENetAddress at{};
    at.host = ENET_HOST_ANY;
    at.port = *port;
    if (address != nullptr && enet_address_set_host_ip(&at, address) != 0) {
        return false;
    }
    side->host = enet_host_create(&at, static_cast<std::size_t>(slots), 2, 0, 0);
    if (side->host == nullptr) {
        return false;
    }
    side->host->maximumPacketSize = kMessageMax;
    side->host->maximumWaitingData = kWaitingDataMax;
    enet_socket_set_option(side->host->socket, ENET_SOCKOPT_RCVBUF, kReceiveBuffer);
    side->host->duplicatePeers = static_cast<std::size_t>(perAddress);
    side->host->intercept = intercept;
    side->bounds = HalfOpenBounds{perAddress, std::max(perAddress, kHalfOpenPerNetwork)};
    side->watch.assign(side->host->peerCount, EnetWatch{});
    side->halfOpenFrom.clear();
    side->halfOpenFrom.reserve(side->host->peerCount);
    side->halfOpen = 0;
    *port = enetPort(*side);
    return true;
}

std::uint16_t enetPort(const EnetSide& side) {
    ENetAddress at{};
    if (side.host == nullptr || enet_socket_get_address(side.host->socket, &at) != 0) {
        return 0;
    }
    return at.port;
}

bool enetNext(EnetSide* side, ENetEvent* event) {
    tServiced = side;
    const bool got = enet_host_service(side->host, event, 0) > 0;
    tServiced = nullptr;
    return got;
}

void enetKeepHalfOpen(EnetSide* side, Millis now) {
    if (side->host == nullptr) {
        return;
    }
    side->halfOpenFrom.clear();
    for (std::size_t k = 0; k < side->host->peerCount; ++k) {
        ENetPeer* peer = &side->host->peers[k];
        if (peer->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
            side->watch[k].halfOpenSince = 0;
            continue;
        }
        const EnetWatch& w = *watchHalfOpen(side, k, now);
        if (pastItsTime(w, now)) {
            enet_peer_reset(peer);  // sends nothing
            side->watch[k].halfOpenSince = 0;
            ++side->counts.aged;
            continue;
        }
        holdAnswer(peer, w, side->host->serviceTime);
        side->halfOpenFrom.push_back(peer->address.host);
    }
    side->halfOpen = static_cast<int>(side->halfOpenFrom.size());
}

int enetSlotOf(const EnetSide& side, const ENetPeer* peer) {
    return static_cast<int>(peer - side.host->peers);
}

Endpoint enetEndpoint(const EnetSide& side, int slot) {
    const ENetAddress& at = side.host->peers[slot].address;
    return Endpoint{at.host, at.port};
}

void enetWelcome(EnetSide* side, int slot, Millis now) {
    ENetPeer* peer = &side->host->peers[slot];
    side->watch[slot] = EnetWatch{0, false, 0, now, false};
    // A game gone quiet frees its slot, its room and what is queued for it
    // within kSilenceMax.
    enet_peer_timeout(peer, 0, kSilenceMax / 2, kSilenceMax);
    // Relayed packets go out as they come: ENet's throttle would drop inputs
    // when the round trip swings, and a game's inputs come at a fixed 60 a
    // second, each carrying every tick not yet acknowledged, so holding some
    // back saves nothing.
    enet_peer_throttle_configure(peer, 1000, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
}

void enetHeard(EnetSide* side, int slot) {
    side->watch[slot].spoke = true;
}

bool enetSilent(const EnetSide& side, int slot, Millis now, Millis within) {
    if (side.host == nullptr || side.host->peers[slot].state != ENET_PEER_STATE_CONNECTED) {
        return false;
    }
    const EnetWatch& w = side.watch[slot];
    return !w.spoke && now - w.cameAt >= within;
}

bool enetSend(EnetSide* side, int slot, const std::uint8_t* bytes, std::size_t size,
              std::uint8_t channel, std::uint32_t flags) {
    ENetPacket* packet = enet_packet_create(bytes, size, flags);
    if (packet != nullptr && enet_peer_send(&side->host->peers[slot], channel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return packet != nullptr;
}

bool enetBacklogFull(const EnetSide& side, int slot) {
    ENetList* queued = &side.host->peers[slot].outgoingCommands;
    return !enet_list_empty(queued) && enet_list_size(queued) >= kRelayBacklogMax;
}

bool enetQueueBelow(const EnetSide& side, int slot, std::size_t most) {
    ENetPeer* peer = &side.host->peers[slot];
    return peer->state == ENET_PEER_STATE_CONNECTED &&
           enet_list_size(&peer->outgoingCommands) + enet_list_size(&peer->sentReliableCommands) <
               most;
}

void enetTurnAway(EnetSide* side, int slot) {
    enet_peer_disconnect_later(&side->host->peers[slot], 0);
}

void enetDrop(EnetSide* side, int slot) {
    enet_peer_disconnect_now(&side->host->peers[slot], 0);
}

void enetFlush(EnetSide* side) {
    if (side->host != nullptr) {
        enet_host_flush(side->host);
    }
}

void enetClose(EnetSide* side) {
    if (side->host == nullptr) {
        return;
    }
    for (std::size_t k = 0; k < side->host->peerCount; ++k) {
        ENetPeer* peer = &side->host->peers[k];
        if (peer->state == ENET_PEER_STATE_CONNECTED) {
            enet_peer_disconnect_now(peer, 0);
        }
    }
    enet_host_destroy(side->host);
    side->host = nullptr;
}
