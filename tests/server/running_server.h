#pragma once
// The real lobby server on 127.0.0.1, its loop in a thread of its own as
// brevalis-server runs it, its log kept in a temporary file: for the server's
// tests and the game's meeting tests.

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "server/server.h"

// The server's loop in its own thread, as brevalis-server runs it.
struct RunningServer {
    Server server{};
    std::atomic<bool> stop{false};
    std::thread loop;
    std::FILE* log = nullptr;

    bool start(const LobbyLimits& limits) {
        log = std::tmpfile();
        const ServerOptions options{"127.0.0.1", 0, limits, nullptr, nullptr, nullptr};
        if (log == nullptr || !serverStart(&server, options, systemRandom(), log)) {
            return false;
        }
        loop = std::thread([this] {
            while (!stop.load()) {
                serverPass(&server, 2);
            }
        });
        return true;
    }
    // Where a raw UDP datagram reaches the server.
    sockaddr_in udpAddress() const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(serverPort(server));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return to;
    }
    // Stops the loop; the server's tables may be read after it.
    void halt() {
        stop = true;
        if (loop.joinable()) {
            loop.join();
        }
    }
    std::string logText() {
        std::string text;
        std::rewind(log);
        for (int c = std::fgetc(log); c != EOF; c = std::fgetc(log)) {
            text += static_cast<char>(c);
        }
        return text;
    }
    ~RunningServer() {
        halt();
        serverStop(&server);
        if (log != nullptr) {
            std::fclose(log);
        }
    }
};
