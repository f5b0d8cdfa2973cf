// Games on the server's WebSocket (/lobby, TCP on the UDP port's number)
// beside games on ENet, the real server on 127.0.0.1 in its thread: they meet
// by code across transports and relay each way, a WebSocket's inputs reaching
// an ENet game unsequenced on the input channel; a WebSocket game is seen at
// port 0; the lobby's limits hold for it; its leaving closes the room; what it
// sends beyond the bounds closes it. Every wait is bounded.

#include <dirent.h>
#include <gtest/gtest.h>

#include <string>

#include "enet_game.h"
#include "running_server.h"
#include "ws_game.h"

namespace {

const Endpoint kHostLocal{0x0100a8c0, 27960};  // 192.168.0.1, as the host sees itself

// The server in its thread, and the games on its WebSocket beside it (the
// games' context goes first).
struct Place {
    RunningServer running;
    WsSide side;
    std::uint16_t port = 0;

    bool start(const LobbyLimits& limits) {
        port = running.start(limits) ? serverPort(running.server) : 0;
        return port != 0;
    }
};

std::string codeOf(const Message& opened) {
    return std::string(opened.code, kCodeLength);
}

// A room opened by a WebSocket game: its code, or "" when it did not open.
std::string openOnWebSocket(WsSide* side, WsClient* host, const std::vector<Client*>& others) {
    sendWs(host, openFrom(kHostLocal));
    if (!pumpUntil(
            others, [&] { return !host->got.empty(); }, [&] { side->service(); })) {
        return "";
    }
    const std::vector<Message> got = messagesOf(*host);
    return got.size() == 1 && got[0].kind == MessageKind::kOpened ? codeOf(got[0]) : "";
}

TEST(WebSocketGames, MeetAnEnetGameByCodeAndRelayEachWayAsTheirKindSays) {
    Place place;
    ASSERT_TRUE(place.start(defaultLimits()));
    RunningServer& running = place.running;
    WsSide& side = place.side;  // named, not bound: lambdas capture them
    const std::uint16_t port = place.port;
    WsClient* host = side.connect(port);
    const std::string code = openOnWebSocket(&side, host, {});
    ASSERT_EQ(code.size(), static_cast<std::size_t>(kCodeLength));

    Client guest{};
    const auto service = [&] { side.service(); };
    ASSERT_TRUE(connectClient(&guest, port));
    ASSERT_TRUE(pumpUntil(
        {&guest}, [&] { return guest.connected; }, service));
    sendReliably(&guest, joinBy(code));
    ASSERT_TRUE(pumpUntil(
        {&guest}, [&] { return host->got.size() == 2 && guest.got.size() == 1; }, service));
    const Message toHost = messagesOf(*host)[1];
    ASSERT_EQ(toHost.kind, MessageKind::kPeer);
    EXPECT_EQ(toHost.peer.seen.host, loopback(0).host);
    EXPECT_EQ(toHost.peer.seen.port, clientPort(guest));
    EXPECT_EQ(toHost.peer.yours.port, 0) << "the server saw the host on no UDP port";
    ASSERT_EQ(guest.got[0].kind, MessageKind::kPeer);
    EXPECT_EQ(guest.got[0].peer.seen.host, loopback(0).host);
    EXPECT_EQ(guest.got[0].peer.seen.port, 0) << "reached only through the server";
    EXPECT_EQ(guest.got[0].peer.local.host, kHostLocal.host);

    // The WebSocket's inputs go unsequenced on the input channel, the rest reliably.
    const std::vector<std::uint8_t> inputs = {3, 1, 2, 3, 0xff, 0};
    const std::vector<std::uint8_t> report(600, 0x5a);
    sendWs(host, quickOf(inputs));
    sendWs(host, relayOf(report));
    ASSERT_TRUE(pumpUntil(
        {&guest}, [&] { return guest.got.size() == 3; }, service));
    for (std::size_t k = 1; k < 3; ++k) {
        ASSERT_EQ(guest.got[k].kind, MessageKind::kRelayed);
        const bool quick = payloadOf(guest.got[k]) == inputs;
        EXPECT_EQ(payloadOf(guest.got[k]), quick ? inputs : report);
        EXPECT_EQ(guest.channels[k], quick ? 1 : 0);
        EXPECT_EQ((guest.flags[k] & ENET_PACKET_FLAG_UNSEQUENCED) != 0, quick);
        EXPECT_EQ((guest.flags[k] & ENET_PACKET_FLAG_RELIABLE) != 0, !quick);
    }
    // And the ENet game's packets reach the WebSocket whatever their delivery.
    sendTo(&guest, relayOf(report), 1, ENET_PACKET_FLAG_UNSEQUENCED);
    sendReliably(&guest, relayOf(inputs));
    ASSERT_TRUE(pumpUntil(
        {&guest}, [&] { return host->got.size() == 4; }, service));
    const std::vector<Message> got = messagesOf(*host);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[2].kind, MessageKind::kRelayed);
    EXPECT_EQ(got[3].kind, MessageKind::kRelayed);
    EXPECT_NE(payloadOf(got[2]), payloadOf(got[3]));
    for (const Message& m : {got[2], got[3]}) {
        EXPECT_TRUE(payloadOf(m) == inputs || payloadOf(m) == report);
    }

    running.halt();
    EXPECT_EQ(running.server.lobby.counts.relayedPackets, 4u);
    EXPECT_EQ(running.server.lobby.counts.roomsRelayed, 1u);
    const std::string log = running.logText();
    EXPECT_NE(log.find("room " + code + " opened by 127.0.0.1:"), std::string::npos) << log;
    EXPECT_NE(log.find(" (websocket)\n"), std::string::npos) << log;
    const auto relayed = log.find("room " + code + " relayed\n");
    EXPECT_NE(relayed, std::string::npos) << log;
    EXPECT_EQ(log.find("room " + code + " relayed\n", relayed + 1), std::string::npos) << log;
    closeClient(&guest);
}

// The guest asks for no subprotocol, as a page might: it is let in all the same.
TEST(WebSocketGames, TwoOnWebSocketsMeetSeeEachOtherAtPortZeroAndRelay) {
    Place place;
    ASSERT_TRUE(place.start(defaultLimits()));
    WsSide& side = place.side;
    const std::uint16_t port = place.port;
    WsClient* host = side.connect(port);
    WsClient* guest = side.connect(port, nullptr);
    const std::string code = openOnWebSocket(&side, host, {});
    ASSERT_FALSE(code.empty());
    sendWs(guest, joinBy(code));
    const auto service = [&] { side.service(); };
    ASSERT_TRUE(pumpUntil(
        {}, [&] { return host->got.size() == 2 && guest->got.size() == 1; }, service));
    for (const Message& peer : {messagesOf(*host)[1], messagesOf(*guest)[0]}) {
        ASSERT_EQ(peer.kind, MessageKind::kPeer);
        EXPECT_EQ(peer.peer.seen.port, 0);
        EXPECT_EQ(peer.peer.yours.port, 0);
    }
    sendWs(host, quickOf({1, 2, 3}));
    sendWs(guest, relayOf({4, 5}));
    ASSERT_TRUE(pumpUntil(
        {}, [&] { return host->got.size() == 3 && guest->got.size() == 2; }, service));
    EXPECT_EQ(messagesOf(*guest)[1].kind, MessageKind::kRelayed);
    EXPECT_EQ(payloadOf(messagesOf(*guest)[1]), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(messagesOf(*host)[2].kind, MessageKind::kRelayed);
    EXPECT_EQ(payloadOf(messagesOf(*host)[2]), (std::vector<std::uint8_t>{4, 5}));
}

// Whoever leaves, on whichever transport, the other hears the room closed.
TEST(WebSocketGames, LeavingClosesTheRoomForTheOther) {
    struct Case {
        const char* what;
        bool guestOnWebSocket;
        bool hostLeaves;
        Closing why;
    };
    const Case cases[] = {
        {"the WebSocket host leaves its ENet guest", false, true, Closing::kHostLeft},
        {"the WebSocket guest leaves its WebSocket host", true, false, Closing::kGuestLeft},
        {"the WebSocket host leaves its WebSocket guest", true, true, Closing::kHostLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place place;
        ASSERT_TRUE(place.start(defaultLimits()));
        RunningServer& running = place.running;
        WsSide& side = place.side;
        const std::uint16_t port = place.port;
        const auto service = [&] { side.service(); };
        WsClient* host = side.connect(port);
        const std::string code = openOnWebSocket(&side, host, {});
        ASSERT_FALSE(code.empty());
        Client enetGuest{};
        WsClient* wsGuest = nullptr;
        if (c.guestOnWebSocket) {
            wsGuest = side.connect(port);
            sendWs(wsGuest, joinBy(code));
        } else {
            ASSERT_TRUE(connectClient(&enetGuest, port));
            ASSERT_TRUE(pumpUntil(
                {&enetGuest}, [&] { return enetGuest.connected; }, service));
            sendReliably(&enetGuest, joinBy(code));
        }
        std::vector<Client*> enet;
        if (!c.guestOnWebSocket) {
            enet.push_back(&enetGuest);
        }
        ASSERT_TRUE(pumpUntil(
            enet, [&] { return host->got.size() == 2; }, service));
        wsClientDrop(c.hostLeaves ? host : wsGuest);
        std::vector<Message> toOther;
        ASSERT_TRUE(pumpUntil(
            enet,
            [&] {
                toOther = !c.hostLeaves        ? messagesOf(*host)
                          : c.guestOnWebSocket ? messagesOf(*wsGuest)
                                               : enetGuest.got;
                return !toOther.empty() && toOther.back().kind == MessageKind::kClosed;
            },
            service));
        EXPECT_EQ(toOther.back().closed, c.why);
        running.halt();
        EXPECT_EQ(lobbyLiveRooms(running.server.lobby), 0);
        EXPECT_NE(running.logText().find("room " + code + " closed: "), std::string::npos);
        closeClient(&enetGuest);
    }
}

// The lobby's limits count WebSocket games with ENet's: beyond --games a
// WebSocket game hears "server full" and is closed; one address holds only
// --games-per-address games, whatever their transport.
TEST(WebSocketGames, TheLobbysLimitsHoldForThem) {
    struct Case {
        const char* what;
        int games;
        int perAddress;
        Refusal why;
        const char* line;
    };
    const Case cases[] = {
        {"the server is full", 2, 4, Refusal::kServerFull, ": server full\n"},
        {"the address has its games", 8, 2, Refusal::kCrowded,
         ": too many games from the address\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LobbyLimits limits = defaultLimits();
        limits.games = c.games;
        limits.gamesPerAddress = c.perAddress;
        Place place;
        ASSERT_TRUE(place.start(limits));
        RunningServer& running = place.running;
        WsSide& side = place.side;
        const std::uint16_t port = place.port;
        const auto service = [&] { side.service(); };
        // Two games in: one on ENet, one on a WebSocket, both from 127.0.0.1.
        Client enet{};
        ASSERT_TRUE(connectClient(&enet, port));
        WsClient* in = side.connect(port);
        ASSERT_TRUE(pumpUntil(
            {&enet}, [&] { return enet.connected && in->connected; }, service));
        sendWs(in, openFrom(kHostLocal));
        ASSERT_TRUE(pumpUntil(
            {&enet}, [&] { return !in->got.empty(); }, service));
        WsClient* beyond = side.connect(port);
        ASSERT_TRUE(pumpUntil(
            {&enet}, [&] { return beyond->closed; }, service));
        const std::vector<Message> told = messagesOf(*beyond);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].kind, MessageKind::kRefused);
        EXPECT_EQ(told[0].refused, c.why);
        EXPECT_EQ(beyond->closeCode, 1000);
        // From another address, within --games, a game still gets in.
        if (c.why == Refusal::kCrowded) {
            WsClient* other = side.connect(port, "brevalis-lobby", "127.0.0.2");
            sendWs(other, openFrom(kHostLocal));
            ASSERT_TRUE(pumpUntil(
                {&enet}, [&] { return !other->got.empty(); }, service));
            EXPECT_EQ(messagesOf(*other)[0].kind, MessageKind::kOpened);
        }
        running.halt();
        EXPECT_EQ(running.server.lobby.counts.refused[static_cast<int>(c.why)], 1u);
        const std::string log = running.logText();
        EXPECT_NE(log.find(std::string(" (websocket)") + c.line), std::string::npos) << log;
        closeClient(&enet);
    }
}

// What one WebSocket game sends beyond the bounds closes it, with the status
// that says why, and is counted; junk within them is only dropped and the
// game serves on; a WebSocket elsewhere than /lobby is refused.
TEST(WebSocketGames, WhatOneSendsBeyondTheBoundsClosesIt) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool text;
        int pieces;
        std::uint16_t closeCode;  // 0: stays open
        std::uint32_t WebCounts::*counted;
    };
    const std::vector<std::uint8_t> junk = {0x42, 1, 2};
    const Case cases[] = {
        {"a message over the limit", std::vector<std::uint8_t>(kMessageMax + 1, 6), false, 1, 1009,
         &WebCounts::wsOversized},
        {"the limit in pieces", std::vector<std::uint8_t>(3 * kMessageMax, 6), false, 30, 1009,
         &WebCounts::wsOversized},
        {"a text message", {'h', 'i'}, true, 1, 1003, &WebCounts::wsText},
        {"a message in too many pieces", std::vector<std::uint8_t>(kPiecesMax + 1, 6), false,
         kPiecesMax + 1, 1008, &WebCounts::wsPieces},
        {"junk", junk, false, 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunningServer running;
        ASSERT_TRUE(running.start(defaultLimits()));
        WsSide side;
        const auto service = [&] { side.service(); };
        WsClient* game = side.connect(serverPort(running.server));
        wsClientSend(game, c.bytes.data(), c.bytes.size(), c.text, c.pieces);
        if (c.closeCode != 0) {
            ASSERT_TRUE(pumpUntil(
                {}, [&] { return game->closed; }, service));
            EXPECT_EQ(game->closeCode, c.closeCode);
        } else {
            sendWs(game, openFrom(kHostLocal));
            ASSERT_TRUE(pumpUntil(
                {}, [&] { return !game->got.empty(); }, service));
            EXPECT_EQ(messagesOf(*game)[0].kind, MessageKind::kOpened);
            EXPECT_FALSE(game->closed);
        }
        running.halt();
        const WebCounts& counts = running.server.web.counts;
        for (std::uint32_t WebCounts::*each :
             {&WebCounts::wsOversized, &WebCounts::wsText, &WebCounts::wsPieces}) {
            EXPECT_EQ(counts.*each, each == c.counted ? 1u : 0u);
        }
        const std::uint32_t* malformed = running.server.lobby.counts.malformed;
        EXPECT_EQ(malformed[static_cast<int>(Malformed::kLength)],
                  c.counted == &WebCounts::wsOversized ? 1u : 0u);
        EXPECT_EQ(malformed[static_cast<int>(Malformed::kKind)], c.closeCode == 0 ? 1u : 0u);
    }

    RunningServer running;
    ASSERT_TRUE(running.start(defaultLimits()));
    WsSide side;
    WsClient* elsewhere = side.connect(serverPort(running.server), "brevalis-lobby", nullptr, "/");
    ASSERT_TRUE(pumpUntil(
        {}, [&] { return elsewhere->closed; }, [&] { side.service(); }));
    EXPECT_FALSE(elsewhere->connected);
    running.halt();
    EXPECT_EQ(running.server.web.counts.upgradesRefused, 1u);
    EXPECT_EQ(running.server.web.counts.wsGames, 0u);
}

// A WebSocket that never says anything holds its slot a few seconds only.
TEST(WebSocketGames, OneThatSaysNothingIsClosedWithinSeconds) {
    RunningServer running;
    ASSERT_TRUE(running.start(defaultLimits()));
    WsSide side;
    WsClient* silent = side.connect(serverPort(running.server));
    const Millis came = clockNow();
    const Millis until = came + kFirstMessageWithin + 3000;
    while (!silent->closed && clockNow() < until) {
        side.service();
        clockSleep(5);
    }
    EXPECT_TRUE(silent->closed);
    EXPECT_GE(clockNow() - came, kFirstMessageWithin - 100);
    running.halt();
    EXPECT_EQ(running.server.web.counts.wsSilent, 1u);
    EXPECT_EQ(running.server.lobby.counts.connected, 0u);
}

int openDescriptors() {
    int count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (readdir(fds) != nullptr) {
            ++count;
        }
        closedir(fds);
    }
    return count;
}

// The loop watches a copy of ENet's socket: a server started and stopped
// with games on both transports leaves no descriptor behind, however often.
TEST(WebSocketGames, AServerStoppedLeavesNoDescriptorOpen) {
    std::vector<int> after;
    for (int round = 0; round < 3; ++round) {
        {
            RunningServer running;
            ASSERT_TRUE(running.start(defaultLimits()));
            const std::uint16_t port = serverPort(running.server);
            WsSide side;
            WsClient* ws = side.connect(port);
            Client enet{};
            ASSERT_TRUE(connectClient(&enet, port));
            ASSERT_TRUE(pumpUntil(
                {&enet}, [&] { return enet.connected && ws->connected; }, [&] { side.service(); }));
            closeClient(&enet);
        }
        after.push_back(openDescriptors());
    }
    EXPECT_EQ(after[1], after[0]);
    EXPECT_EQ(after[2], after[0]);
}

}  // namespace
