#pragma once
// Games on the lobby's WebSocket, as a browser's page connects them, for the
// server's tests: their own libwebsockets context in the test's thread, each
// game's messages read back with the lobby's codec.

#include <deque>
#include <vector>

#include "meet/message.h"
#include "ws_client.h"

struct WsSide {
    lws_context* context = wsClientContext(nullptr);
    std::deque<WsClient> games;  // a deque: each game stays where it is

    WsSide() = default;
    WsSide(const WsSide&) = delete;
    WsSide& operator=(const WsSide&) = delete;
    // The context goes first: its last callbacks still see the games.
    ~WsSide() {
        if (context != nullptr) {
            lws_context_destroy(context);
        }
    }

    WsClient* connect(std::uint16_t port, const char* protocol = "brevalis-lobby",
                      const char* from = nullptr, const char* path = "/lobby") {
        games.emplace_back();
        WsClient* c = &games.back();
        wsClientConnect(context, c, WsPlace{"127.0.0.1", port, path, protocol, from}, false);
        return c;
    }
    void service() { wsClientService(context, 1); }
};

inline void sendWs(WsClient* c, const Message& m) {
    std::uint8_t bytes[kMessageMax];
    const std::size_t size = writeMessage(m, bytes);
    wsClientSend(c, bytes, size);
}

// Every message the game got whole, read; one that does not read is left out.
inline std::vector<Message> messagesOf(const WsClient& c) {
    std::vector<Message> read;
    for (const auto& bytes : c.got) {
        Message m{};
        if (readMessage(bytes.data(), bytes.size(), &m) == Malformed::kNone) {
            read.push_back(m);
        }
    }
    return read;
}
