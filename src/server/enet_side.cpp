#include "server/enet_side.h"

#include <cstdlib>

namespace {

constexpr std::size_t kWaitingDataMax = 64 * 1024;  // ENet's buffers for one peer
// Datagrams wait here while the loop is busy: a thousand watchers'
// acknowledgements come in bursts that overflowed ENet's own 256 kB. The
// kernel holds it to net.core.rmem_max, and it costs memory only when full.
constexpr int kReceiveBuffer = 4 * 1024 * 1024;
constexpr enet_uint32 kSilenceMax = 10000;  // ms

}  // namespace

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
    return enet_host_service(side->host, event, 0) > 0;
}

int enetSlotOf(const EnetSide& side, const ENetPeer* peer) {
    return static_cast<int>(peer - side.host->peers);
}

Endpoint enetEndpoint(const EnetSide& side, int slot) {
    const ENetAddress& at = side.host->peers[slot].address;
    return Endpoint{at.host, at.port};
}

void enetWelcome(EnetSide* side, int slot) {
    ENetPeer* peer = &side->host->peers[slot];
    // A game gone quiet frees its slot, its room and what is queued for it
    // within kSilenceMax.
    enet_peer_timeout(peer, 0, kSilenceMax / 2, kSilenceMax);
    // Relayed packets go out as they come: ENet's throttle would drop inputs
    // when the round trip swings, and a game's inputs come at a fixed 60 a
    // second, each carrying every tick not yet acknowledged, so holding some
    // back saves nothing.
    enet_peer_throttle_configure(peer, 1000, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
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
