// The UDP side against senders that never finish what they start: the
// half-open bounds per address and per /24 as a table, the connection
// request told apart from everything else, and the real server on 127.0.0.1
// answering a bare socket's requests once each, fewer bytes than they carry,
// and dropping a game that connects and says nothing.

#include "server/enet_side.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "../../tools/load/enet_request.h"
#include "enet_game.h"
#include "running_server.h"
#include "server/websocket.h"

namespace {

std::uint32_t ip(const char* text) {
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

std::vector<std::uint32_t> repeated(const char* address, int times) {
    return std::vector<std::uint32_t>(static_cast<std::size_t>(times), ip(address));
}

// `count` addresses of one /24, from .first on.
std::vector<std::uint32_t> network(const char* prefix, int first, int count) {
    std::vector<std::uint32_t> out;
    for (int k = first; k < first + count; ++k) {
        out.push_back(ip((std::string(prefix) + std::to_string(k)).c_str()));
    }
    return out;
}

std::vector<std::uint32_t> joined(std::vector<std::uint32_t> a,
                                  const std::vector<std::uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(HalfOpen, BoundedPerAddressAndPerNetwork) {
    const HalfOpenBounds bounds{5, 16};
    struct Row {
        const char* what;
        std::vector<std::uint32_t> halfOpen;
        const char* from;
        HalfOpenBound expected;
    };
    const Row rows[] = {
        {"none half open", {}, "203.0.113.5", HalfOpenBound::kNone},
        {"the address one short", repeated("203.0.113.5", 4), "203.0.113.5", HalfOpenBound::kNone},
        {"the address at its bound", repeated("203.0.113.5", 5), "203.0.113.5",
         HalfOpenBound::kAddress},
        {"another address of the /24", repeated("203.0.113.5", 5), "203.0.113.6",
         HalfOpenBound::kNone},
        {"the /24 one short", network("203.0.113.", 1, 15), "203.0.113.200", HalfOpenBound::kNone},
        {"the /24 at its bound", network("203.0.113.", 1, 16), "203.0.113.200",
         HalfOpenBound::kNetwork},
        {"the next /24 up", network("203.0.113.", 1, 16), "203.0.114.1", HalfOpenBound::kNone},
        {"a /24 that differs in its first byte", network("203.0.113.", 1, 16), "204.0.113.1",
         HalfOpenBound::kNone},
        {"others' networks do not count",
         joined(network("198.51.100.", 1, 40), network("203.0.113.", 1, 15)), "203.0.113.99",
         HalfOpenBound::kNone},
        {"the address first, within a full /24",
         joined(repeated("192.0.2.7", 5), network("192.0.2.", 20, 11)), "192.0.2.7",
         HalfOpenBound::kAddress},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(halfOpenBound(bounds, row.halfOpen.data(), row.halfOpen.size(), ip(row.from)),
                  row.expected)
            << row.what;
    }
}

TEST(HalfOpen, AConnectionRequestIsToldApartFromEverythingElse) {
    std::uint8_t request[kRequestBytes];
    writeConnectionRequest(request, 77, 1234);
    const auto with = [&](std::size_t at, std::uint8_t value, std::size_t size = kRequestBytes) {
        std::vector<std::uint8_t> d(request, request + size);
        d[at] = value;
        return d;
    };
    struct Row {
        const char* what;
        std::vector<std::uint8_t> datagram;
        bool expected;
    };
    const Row rows[] = {
        {"a client's request", std::vector<std::uint8_t>(request, request + kRequestBytes), true},
        // The session bits beside the peer id do not hide it: ENet masks them.
        {"session bits set", with(0, request[0] | 0x30), true},
        {"no sent time: a two-byte header", {0x0f, 0xff, 0x82, 0xff, 0, 1}, true},
        {"a peer's id", with(1, 0x05), false},
        {"compressed", with(0, request[0] | 0x40), false},
        {"a ping, not a connect", with(4, 0x85), false},
        {"a verify, not a connect", with(4, 0x83), false},
        {"empty", {}, false},
        {"one byte", {0x8f}, false},
        {"a header and nothing after it", {0x8f, 0xff, 0x12, 0x34}, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isConnectionRequest(row.datagram.data(), row.datagram.size()), row.expected)
            << row.what;
    }
}

// Requests from a bare socket that never acknowledges, as from a forged
// address: as many answered as the address may have half open, each once
// unless asked again (as a game whose answer was lost asks), the others let
// go within kHalfOpenMax; fewer bytes back than sent; and a request after
// that is answered afresh.
TEST(HalfOpen, ARequestNeverCompletedIsAnsweredOnceWithFewerBytes) {
    RunningServer running;
    const LobbyLimits limits = defaultLimits();
    ASSERT_TRUE(running.start(limits));
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(udp, 0);
    const sockaddr_in to = running.udpAddress();
    long bytesOut = 0;
    const auto request = [&](std::uint32_t id) {
        std::uint8_t r[kRequestBytes];
        const std::size_t size =
            writeConnectionRequest(r, id, static_cast<std::uint16_t>(clockNow()));
        sendto(udp, r, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        bytesOut += static_cast<long>(size);
    };
    long bytesIn = 0;
    int answers = 0;
    const auto hear = [&](Millis until) {
        timeval wait{0, 50000};
        setsockopt(udp, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        std::uint8_t reply[2048];
        while (clockNow() < until) {
            const ssize_t n = recv(udp, reply, sizeof reply, 0);
            if (n > 0) {
                bytesIn += n;
                ++answers;
            }
        }
    };
    const int bound = limits.gamesPerAddress + 1;
    for (int k = 0; k < bound + 3; ++k) {
        request(1000 + static_cast<std::uint32_t>(k));
    }
    hear(clockNow() + 100);
    request(1000);  // the first asked again
    // ENet alone would answer each again at 0.5 s and 1.5 s.
    hear(clockNow() + kHalfOpenMax + 1000);
    EXPECT_EQ(answers, bound + 1);
    EXPECT_LE(bytesIn, bytesOut);
    request(2000);
    hear(clockNow() + 300);
    EXPECT_EQ(answers, bound + 2);
    EXPECT_LE(bytesIn, bytesOut);
    close(udp);
    running.halt();
    EXPECT_EQ(running.server.enet.counts.refusedAddress, 3u);
    EXPECT_EQ(running.server.enet.counts.refusedNetwork, 0u);
    // The one asked again holds on, within kHalfOpenLongest.
    EXPECT_EQ(running.server.enet.counts.aged, static_cast<std::uint32_t>(bound - 1));
    EXPECT_EQ(running.server.lobby.counts.connected, 0u);
}

// A game on ENet that connects and says nothing is dropped after the same
// delay as a WebSocket's; one that spoke at once keeps its room.
TEST(EnetGames, OneThatSaysNothingIsDroppedWithinSeconds) {
    RunningServer running;
    ASSERT_TRUE(running.start(defaultLimits()));
    Client silent{};
    Client host{};
    ASSERT_TRUE(connectClient(&silent, serverPort(running.server)));
    ASSERT_TRUE(connectClient(&host, serverPort(running.server)));
    ASSERT_TRUE(pumpUntil({&silent, &host}, [&] { return silent.connected && host.connected; }));
    const Millis came = clockNow();
    Message open{};
    open.kind = MessageKind::kOpen;
    open.open = OpenRoom{kLobbyProtocol, makeGameVersion(1, "test"), Endpoint{0, 0}};
    sendReliably(&host, open);
    const Millis until = came + kFirstMessageWithin + 3000;
    while (!silent.disconnected && clockNow() < until) {
        serviceClient(&silent);
        serviceClient(&host);
        clockSleep(5);
    }
    EXPECT_TRUE(silent.disconnected);
    EXPECT_GE(clockNow() - came, kFirstMessageWithin - 100);
    serviceClient(&host);
    EXPECT_FALSE(host.disconnected);
    ASSERT_FALSE(host.got.empty());
    EXPECT_EQ(host.got[0].kind, MessageKind::kOpened);
    running.halt();
    EXPECT_EQ(running.server.enet.counts.silent, 1u);
    EXPECT_EQ(running.server.lobby.counts.connected, 1u);
    EXPECT_EQ(lobbyLiveRooms(running.server.lobby), 1);
    closeClient(&silent);
    closeClient(&host);
}

}  // namespace
