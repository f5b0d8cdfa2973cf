// The real server on 127.0.0.1, its loop in a thread, and games as bare ENet
// clients in the test's thread: a host opens a room, a guest joins by the
// code as typed, each learns where the other is, packets relay both ways, a
// wrong code is refused at once, and the guest hears when the host leaves.
// Every wait is bounded.

#include "server/server.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "enet_game.h"
#include "running_server.h"

namespace {

TEST(LobbyServer, TwoGamesMeetByCodeLearnEachOtherAndRelayBothWays) {
    RunningServer running;
    ASSERT_TRUE(running.start(defaultLimits()));
    const std::uint16_t port = serverPort(running.server);
    ASSERT_NE(port, 0);

    Client host{}, guest{}, stranger{};
    ASSERT_TRUE(connectClient(&host, port));
    ASSERT_TRUE(pumpUntil({&host}, [&] { return host.connected; }));
    Message open{};
    open.kind = MessageKind::kOpen;
    open.open = OpenRoom{kLobbyProtocol, makeGameVersion(1, "1.1.0"), Endpoint{0x0100a8c0, 27960}};
    sendReliably(&host, open);
    ASSERT_TRUE(pumpUntil({&host}, [&] { return !host.got.empty(); }));
    ASSERT_EQ(host.got[0].kind, MessageKind::kOpened);
    std::string code(host.got[0].code, kCodeLength);
    // Typed in lower case, as a player may.
    for (char& ch : code) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }

    ASSERT_TRUE(connectClient(&guest, port));
    ASSERT_TRUE(pumpUntil({&host, &guest}, [&] { return guest.connected; }));
    sendReliably(&guest, joinBy(code));
    ASSERT_TRUE(
        pumpUntil({&host, &guest}, [&] { return host.got.size() == 2 && guest.got.size() == 1; }));
    const Message& toHost = host.got[1];
    const Message& toGuest = guest.got[0];
    ASSERT_EQ(toHost.kind, MessageKind::kPeer);
    ASSERT_EQ(toGuest.kind, MessageKind::kPeer);
    EXPECT_EQ(toHost.peer.seen.host, loopback(0).host);
    EXPECT_EQ(toHost.peer.seen.port, clientPort(guest));
    EXPECT_EQ(toHost.peer.local.host, 0x0200a8c0u);
    EXPECT_EQ(toGuest.peer.seen.port, clientPort(host));
    EXPECT_EQ(toGuest.peer.local.host, 0x0100a8c0u);
    EXPECT_EQ(toGuest.peer.local.port, 27960);
    // Each also learns where the server saw it, to tell one router from two.
    EXPECT_EQ(toHost.peer.yours.port, clientPort(host));
    EXPECT_EQ(toGuest.peer.yours.port, clientPort(guest));

    // An input packet unsequenced on channel 1 one way, a report reliably the other.
    const std::vector<std::uint8_t> input = {3, 1, 2, 3, 0xff, 0};
    const std::vector<std::uint8_t> report(600, 0x5a);
    sendTo(&host, relayOf(input), 1, ENET_PACKET_FLAG_UNSEQUENCED);
    sendReliably(&guest, relayOf(report));
    ASSERT_TRUE(
        pumpUntil({&host, &guest}, [&] { return host.got.size() == 3 && guest.got.size() == 2; }));
    ASSERT_EQ(guest.got[1].kind, MessageKind::kRelayed);
    EXPECT_EQ(std::vector<std::uint8_t>(guest.got[1].relay.bytes,
                                        guest.got[1].relay.bytes + guest.got[1].relay.size),
              input);
    EXPECT_EQ(guest.channels[1], 1);
    ASSERT_EQ(host.got[2].kind, MessageKind::kRelayed);
    EXPECT_EQ(std::vector<std::uint8_t>(host.got[2].relay.bytes,
                                        host.got[2].relay.bytes + host.got[2].relay.size),
              report);

    // The host says its direct link stands, twice; the guest may not say it.
    Message direct{};
    direct.kind = MessageKind::kDirect;
    sendReliably(&host, direct);
    sendReliably(&host, direct);
    sendReliably(&guest, direct);

    // A wrong code, and the right one once the room is full, are refused at once.
    ASSERT_TRUE(connectClient(&stranger, port));
    ASSERT_TRUE(pumpUntil({&host, &guest, &stranger}, [&] { return stranger.connected; }));
    const Millis asked = clockNow();
    sendReliably(&stranger, joinBy("ZZZZZZ"));
    ASSERT_TRUE(pumpUntil({&host, &guest, &stranger}, [&] { return !stranger.got.empty(); }));
    EXPECT_LT(clockNow() - asked, 1000);
    EXPECT_EQ(stranger.got[0].kind, MessageKind::kRefused);
    EXPECT_EQ(stranger.got[0].refused, Refusal::kNoSuchRoom);
    sendReliably(&stranger, joinBy(code));
    ASSERT_TRUE(pumpUntil({&host, &guest, &stranger}, [&] { return stranger.got.size() == 2; }));
    EXPECT_EQ(stranger.got[1].refused, Refusal::kRoomTaken);

    // The host goes: the guest hears the room closed.
    enet_peer_disconnect_now(host.peer, 0);
    closeClient(&host);
    ASSERT_TRUE(pumpUntil({&guest, &stranger}, [&] { return guest.got.size() == 3; }));
    EXPECT_EQ(guest.got[2].kind, MessageKind::kClosed);
    EXPECT_EQ(guest.got[2].closed, Closing::kHostLeft);

    running.halt();
    const LobbyCounts& counts = running.server.lobby.counts;
    EXPECT_EQ(counts.opened, 1u);
    EXPECT_EQ(counts.joined, 1u);
    EXPECT_EQ(counts.relayedPackets, 2u);
    EXPECT_EQ(counts.roomsRelayed, 1u);
    EXPECT_EQ(counts.roomsDirect, 1u);
    EXPECT_EQ(counts.unexpected, 1u);
    const std::string log = running.logText();
    for (const char* line : {" opened by 127.0.0.1:", " joined by 127.0.0.1:", ": no such room",
                             ": room taken", " closed: host left"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
    }
    const std::string room = "room " + std::string(host.got[0].code, kCodeLength);
    for (const std::string& once : {room + " relayed\n", room + " direct\n"}) {
        const auto at = log.find(once);
        EXPECT_NE(at, std::string::npos) << once << " in\n" << log;
        EXPECT_EQ(log.find(once, at + 1), std::string::npos) << once << " twice in\n" << log;
    }
    closeClient(&guest);
    closeClient(&stranger);
}

// A guest that takes nothing in (it neither reads nor acknowledges) while its
// host relays reliably: what the server queues for it stays bounded and the
// rest is dropped and counted.
TEST(LobbyServer, RelaysToAGameThatTakesNothingInAreBounded) {
    LobbyLimits limits = defaultLimits();
    limits.packetsPerSecond = 100000;
    RunningServer running;
    ASSERT_TRUE(running.start(limits));
    const std::uint16_t port = serverPort(running.server);
    Client host{}, guest{};
    ASSERT_TRUE(connectClient(&host, port));
    ASSERT_TRUE(connectClient(&guest, port));
    ASSERT_TRUE(pumpUntil({&host, &guest}, [&] { return host.connected && guest.connected; }));
    Message open{};
    open.kind = MessageKind::kOpen;
    open.open = OpenRoom{kLobbyProtocol, makeGameVersion(1, "1.1.0"), Endpoint{}};
    sendReliably(&host, open);
    ASSERT_TRUE(pumpUntil({&host}, [&] { return !host.got.empty(); }));
    sendReliably(&guest, joinBy(std::string(host.got[0].code, kCodeLength)));
    ASSERT_TRUE(pumpUntil({&host, &guest}, [&] { return host.got.size() == 2; }));

    constexpr int kSent = 400;  // 400 KB, six times what ENet keeps in flight
    for (int k = 0; k < kSent; ++k) {
        sendReliably(&host, relayOf(std::vector<std::uint8_t>(kRelayMax, 7)));
    }
    // Only the host is serviced from here: once the server holds all it sent.
    ASSERT_TRUE(pumpUntil({&host}, [&] {
        return enet_list_empty(&host.peer->outgoingCommands) &&
               enet_list_empty(&host.peer->sentReliableCommands);
    }));
    running.halt();
    const LobbyCounts& counts = running.server.lobby.counts;
    EXPECT_EQ(counts.relayedPackets + counts.backlog, static_cast<std::uint32_t>(kSent));
    EXPECT_GT(counts.backlog, 0u);
    std::size_t queued = 0;
    for (std::size_t k = 0; k < running.server.enet.host->peerCount; ++k) {
        queued =
            std::max(queued, enet_list_size(&running.server.enet.host->peers[k].outgoingCommands));
    }
    EXPECT_LE(queued, kRelayBacklogMax);
    closeClient(&host);
    closeClient(&guest);
}

// Junk, a message only the server sends, a relay outside any room and a
// flood beyond the rate are each counted by why and answered with nothing;
// the server goes on serving the same game.
TEST(LobbyServer, DropsAndCountsWhatItDoesNotTakeAndServesOn) {
    LobbyLimits limits = defaultLimits();
    limits.packetsPerSecond = 40;
    RunningServer running;
    ASSERT_TRUE(running.start(limits));
    Client game{};
    ASSERT_TRUE(connectClient(&game, serverPort(running.server)));
    ASSERT_TRUE(pumpUntil({&game}, [&] { return game.connected; }));

    const std::uint8_t junk[] = {0x42, 1, 2};
    enet_peer_send(game.peer, 0, enet_packet_create(junk, sizeof junk, ENET_PACKET_FLAG_RELIABLE));
    Message closed{};
    closed.kind = MessageKind::kClosed;
    closed.closed = Closing::kExpired;
    sendReliably(&game, closed);
    sendReliably(&game, relayOf({1}));
    for (int k = 0; k < 100; ++k) {
        sendReliably(&game, relayOf({2}));
    }
    // Once the bucket refills, a join is answered.
    clockSleep(200);
    sendReliably(&game, joinBy("000000"));
    ASSERT_TRUE(pumpUntil({&game}, [&] { return !game.got.empty(); }));
    EXPECT_EQ(game.got.size(), 1u);
    EXPECT_EQ(game.got[0].refused, Refusal::kNoSuchRoom);

    running.halt();
    const LobbyCounts& counts = running.server.lobby.counts;
    EXPECT_EQ(counts.malformed[static_cast<int>(Malformed::kKind)], 1u);
    EXPECT_GE(counts.overRate, 60u);
    EXPECT_EQ(counts.unexpected + counts.overRate, 102u);
    EXPECT_EQ(counts.relayedPackets, 0u);
    closeClient(&game);
}

// A sender that never connected gets nothing back for datagrams that are
// not ENet's connection request, whatever their size: the server cannot be
// made to send traffic to a forged address.
TEST(LobbyServer, ASenderThatNeverConnectedHearsNothing) {
    RunningServer running;
    ASSERT_TRUE(running.start(defaultLimits()));
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(udp, 0);
    const sockaddr_in to = running.udpAddress();
    // Junk, a lobby message sent bare, and an ENet header naming a peer the
    // server never gave out.
    const std::vector<std::vector<std::uint8_t>> datagrams = {
        {0},
        std::vector<std::uint8_t>(1200, 0xff),
        {3, 1, 1, 0, 5, '1', '.', '1', '.', '0', '0', '0', '0', '0', '0', '0'},
        {0x00, 0x05, 0x12, 0x34, 0x85, 0xff, 0x00, 0x01},
    };
    for (int round = 0; round < 20; ++round) {
        for (const auto& d : datagrams) {
            sendto(udp, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
    }
    timeval wait{0, 300000};
    setsockopt(udp, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::uint8_t reply[2048];
    EXPECT_LT(recv(udp, reply, sizeof reply, 0), 1);
    close(udp);
    running.halt();
    EXPECT_EQ(running.server.lobby.counts.connected, 0u);
}

// A pass with nothing to do comes back within its wait, however short: the
// loop's turn of libwebsockets sleeps until its next timer, and a turn that
// found no timer left would sleep until some traffic came.
TEST(LobbyServer, AQuietPassComesBackWithinItsWait) {
    RunningServer running;
    ASSERT_TRUE(running.start(defaultLimits()));
    running.halt();
    for (const Millis wait : {0, 1, 3, 20, 50}) {
        SCOPED_TRACE(wait);
        for (int k = 0; k < 20; ++k) {
            const Millis before = clockNow();
            serverPass(&running.server, wait);
            EXPECT_LE(clockNow() - before, std::max<Millis>(wait, 5) + 200);
        }
    }
}

}  // namespace
