#pragma once
// A game as a bare ENet client of the real server on 127.0.0.1, serviced in
// the test's thread: connect, send a lobby message on a channel, keep what
// comes back with its channel and delivery. Every wait is bounded.

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "meet/message.h"
#include "platform/clock.h"

constexpr Millis kPatience = 3000;  // no step here takes more than a few ms unloaded

struct Client {
    ENetHost* host;
    ENetPeer* peer;
    bool connected;
    bool disconnected;
    std::vector<Message> got;
    std::vector<enet_uint8> channels;  // the channel each message came on
    std::vector<enet_uint32> flags;    // and how it was delivered (ENet's packet flags)
};

// A game connecting to the server on 127.0.0.1, from another loopback
// address when `from` names one.
inline bool connectClient(Client* c, std::uint16_t port, const char* from = nullptr) {
    ENetAddress local{};
    local.host = ENET_HOST_ANY;
    if (from != nullptr) {
        enet_address_set_host_ip(&local, from);
    }
    c->host = enet_host_create(from != nullptr ? &local : nullptr, 1, 2, 0, 0);
    if (c->host == nullptr) {
        return false;
    }
    ENetAddress at{};
    enet_address_set_host_ip(&at, "127.0.0.1");
    at.port = port;
    c->peer = enet_host_connect(c->host, &at, 2, 0);
    return c->peer != nullptr;
}

inline std::uint16_t clientPort(const Client& c) {
    ENetAddress at{};
    enet_socket_get_address(c.host->socket, &at);
    return at.port;
}

inline void serviceClient(Client* c) {
    ENetEvent e;
    while (enet_host_service(c->host, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
            c->connected = true;
        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
            c->disconnected = true;
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            Message m{};
            if (readMessage(e.packet->data, e.packet->dataLength, &m) == Malformed::kNone) {
                c->got.push_back(m);
                c->channels.push_back(e.channelID);
                c->flags.push_back(e.packet->flags);
            }
            enet_packet_destroy(e.packet);
        }
    }
}

// Services every client (and `more`, when given) until `done` holds or
// kPatience passes.
inline bool pumpUntil(const std::vector<Client*>& clients, const std::function<bool()>& done,
                      const std::function<void()>& more = nullptr) {
    const Millis until = clockNow() + kPatience;
    while (clockNow() < until) {
        for (Client* c : clients) {
            serviceClient(c);
        }
        if (more) {
            more();
        }
        if (done()) {
            return true;
        }
        clockSleep(1);
    }
    return false;
}

inline void sendTo(Client* c, const Message& m, enet_uint8 channel, enet_uint32 flags) {
    std::uint8_t bytes[kMessageMax];
    const std::size_t size = writeMessage(m, bytes);
    ASSERT_GT(size, 0u);
    enet_peer_send(c->peer, channel, enet_packet_create(bytes, size, flags));
    enet_host_flush(c->host);
}

inline void sendReliably(Client* c, const Message& m) {
    sendTo(c, m, 0, ENET_PACKET_FLAG_RELIABLE);
}

inline Endpoint loopback(std::uint16_t port) {
    ENetAddress at{};
    enet_address_set_host_ip(&at, "127.0.0.1");
    return Endpoint{at.host, port};
}

inline Message joinBy(const std::string& code) {
    Message m{};
    m.kind = MessageKind::kJoin;
    m.join.protocol = kLobbyProtocol;
    m.join.version = makeGameVersion(1, "1.1.0");
    std::memcpy(m.join.code, code.data(), kCodeLength);
    m.join.local = Endpoint{0x0200a8c0, 27960};  // 192.168.0.2, as the guest sees itself
    return m;
}

inline Message relayOf(const std::vector<std::uint8_t>& payload) {
    Message m{};
    m.kind = MessageKind::kRelay;
    m.relay.size = static_cast<std::uint16_t>(payload.size());
    std::copy(payload.begin(), payload.end(), m.relay.bytes);
    return m;
}

inline Message openFrom(Endpoint local) {
    Message m{};
    m.kind = MessageKind::kOpen;
    m.open = OpenRoom{kLobbyProtocol, makeGameVersion(1, "1.1.0"), local};
    return m;
}

// kRelay's bytes as kRelayQuick: a game on a WebSocket sends its inputs so.
inline Message quickOf(const std::vector<std::uint8_t>& payload) {
    Message m = relayOf(payload);
    m.kind = MessageKind::kRelayQuick;
    return m;
}

inline std::vector<std::uint8_t> payloadOf(const Message& m) {
    return std::vector<std::uint8_t>(m.relay.bytes, m.relay.bytes + m.relay.size);
}

inline void closeClient(Client* c) {
    if (c->host != nullptr) {
        enet_host_destroy(c->host);
        c->host = nullptr;
    }
}
