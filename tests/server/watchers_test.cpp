// Watchers of a match on the real server on 127.0.0.1, on ENet and on
// WebSockets: seated late, they are handed the host's whole record byte for
// byte and its end; seated at a room that closes, everything then the close;
// one that stops reading makes the server queue no more for it and is
// dropped. The host stays connected after saying its link is direct, as it
// does to upload its match. Every wait is bounded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enet_game.h"
#include "match_record.h"
#include "running_server.h"
#include "server/games.h"
#include "ws_game.h"

namespace {

LobbyLimits roomyLimits() {
    LobbyLimits limits = defaultLimits();
    limits.packetsPerSecond = 100000;  // the tests upload faster than a match
    limits.gamesPerAddress = 16;       // every game is on 127.0.0.1
    return limits;
}

// A room of two ENet games, the host's link said direct: its code.
std::string meetDirect(Client* host, Client* guest, std::uint16_t port,
                       const std::function<void()>& more) {
    if (!connectClient(host, port) || !connectClient(guest, port) ||
        !pumpUntil(
            {host, guest}, [&] { return host->connected && guest->connected; }, more)) {
        return "";
    }
    sendReliably(host, openFrom(Endpoint{}));
    if (!pumpUntil(
            {host, guest}, [&] { return !host->got.empty(); }, more)) {
        return "";
    }
    const std::string code(host->got[0].code, kCodeLength);
    sendReliably(guest, joinBy(code));
    if (!pumpUntil(
            {host, guest}, [&] { return host->got.size() == 2 && !guest->got.empty(); }, more)) {
        return "";
    }
    Message direct{};
    direct.kind = MessageKind::kDirect;
    sendReliably(host, direct);
    return code;
}

// The host uploads ticks [from, to) four at a time, each batch but the first
// re-sending the tick before it, as a game's re-send may.
void uploadTicks(Client* host, std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t at = from; at < to; at += 4) {
        const std::uint32_t first = at > 0 ? at - 1 : 0;
        sendReliably(host, inputsAt(first, static_cast<int>(std::min(to, at + 4) - first)));
    }
}

Handed handedOf(const std::vector<Message>& got) {
    Handed handed;
    for (const Message& m : got) {
        if (m.kind != MessageKind::kWatching) {
            handed.take(m);
        }
    }
    return handed;
}

bool hasEnd(const std::vector<Message>& got) {
    return !got.empty() &&
           (got.back().kind == MessageKind::kMatchOver || got.back().kind == MessageKind::kClosed);
}

// What the players heard of their watchers: the last count, and whether any
// of the record reached them.
int lastWatchers(const std::vector<Message>& got, bool* recordSeen) {
    int last = -1;
    for (const Message& m : got) {
        last = m.kind == MessageKind::kWatchers ? m.watchers : last;
        *recordSeen = *recordSeen || m.kind == MessageKind::kMatchStart ||
                      m.kind == MessageKind::kMatchInputs || m.kind == MessageKind::kMatchOver;
    }
    return last;
}

TEST(Watchers, LateOnesOnEnetAndWebSocketAreHandedTheWholeMatchByteForByte) {
    RunningServer running;
    ASSERT_TRUE(running.start(roomyLimits()));
    const std::uint16_t port = serverPort(running.server);
    WsSide side;
    const auto service = [&] { side.service(); };
    Client host{}, guest{}, early{}, late{};
    const std::string code = meetDirect(&host, &guest, port, service);
    ASSERT_FALSE(code.empty());
    ASSERT_TRUE(connectClient(&early, port));
    ASSERT_TRUE(pumpUntil(
        {&host, &guest, &early}, [&] { return early.connected; }, service));
    sendReliably(&early, watchOf(code));
    ASSERT_TRUE(pumpUntil(
        {&host, &guest, &early}, [&] { return host.got.size() == 3; }, service));

    sendReliably(&host, startOf(600, 0x3c));
    uploadTicks(&host, 0, 3000);
    const std::vector<Client*> all = {&host, &guest, &early, &late};
    ASSERT_TRUE(connectClient(&late, port));
    ASSERT_TRUE(pumpUntil(
        all, [&] { return late.connected; }, service));
    sendReliably(&late, watchOf(code));
    WsClient* onWeb = side.connect(port);
    sendWs(onWeb, watchOf(code));
    ASSERT_TRUE(pumpUntil(
        all, [&] { return host.got.size() == 5 && guest.got.size() == 4; }, service));
    uploadTicks(&host, 3000, 4000);
    sendReliably(&host, overAt(4000));
    ASSERT_TRUE(pumpUntil(
        all, [&] { return hasEnd(early.got) && hasEnd(late.got) && hasEnd(messagesOf(*onWeb)); },
        service));

    const std::vector<std::vector<Message>> watchers = {early.got, late.got, messagesOf(*onWeb)};
    for (const std::vector<Message>& got : watchers) {
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].kind, MessageKind::kWatching);
        EXPECT_EQ(std::string(got[0].code, kCodeLength), code);
        const Handed handed = handedOf(got);
        EXPECT_EQ(handed.start, std::vector<std::uint8_t>(600, 0x3c));
        EXPECT_TRUE(handed.ticksAre(4000));
        EXPECT_EQ(handed.outOfOrder, 0);
        ASSERT_EQ(handed.ends.size(), 1u);
        EXPECT_EQ(handed.ends[0].kind, MessageKind::kMatchOver);
        EXPECT_EQ(handed.ends[0].ticks, 4000u);
    }
    for (const Client* player : {&host, &guest}) {
        bool recordSeen = false;
        EXPECT_EQ(lastWatchers(player->got, &recordSeen), 3);
        EXPECT_FALSE(recordSeen);
    }
    running.halt();
    const LobbyCounts& counts = running.server.lobby.counts;
    EXPECT_EQ(counts.seated, 3u);
    EXPECT_EQ(counts.uploadsDropped, 0u);
    EXPECT_EQ(counts.unexpected, 0u);
    EXPECT_EQ(lobbyRecordBytes(running.server.lobby), 600u + 4000 * 2);
    EXPECT_EQ(lobbyLiveRooms(running.server.lobby), 1) << "the direct room stays";
    const std::string log = running.logText();
    EXPECT_NE(log.find("room " + code + " watched by 127.0.0.1:"), std::string::npos) << log;
    for (Client* c : {&host, &guest, &early, &late}) {
        closeClient(c);
    }
}

// Watchers that read nothing while the room closes are handed it all when
// they read again, then its end: the close when the host leaves; when the
// guest leaves first, the rest of the match its host, still there, hands on.
TEST(Watchers, ThoseOfAClosedRoomAreHandedEverythingThenItsEnd) {
    struct Case {
        const char* what;
        bool hostLeaves;
        MessageKind end;
    };
    const Case cases[] = {
        {"the host leaves", true, MessageKind::kClosed},
        {"the guest leaves, the host hands on the rest", false, MessageKind::kMatchOver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunningServer running;
        ASSERT_TRUE(running.start(roomyLimits()));
        const std::uint16_t port = serverPort(running.server);
        WsSide side;
        const auto service = [&] { side.service(); };
        Client host{}, guest{}, watcher{};
        const std::string code = meetDirect(&host, &guest, port, service);
        ASSERT_FALSE(code.empty());
        ASSERT_TRUE(connectClient(&watcher, port));
        ASSERT_TRUE(pumpUntil(
            {&watcher}, [&] { return watcher.connected; }, service));
        sendReliably(&watcher, watchOf(code));
        WsClient* onWeb = side.connect(port);
        sendWs(onWeb, watchOf(code));
        ASSERT_TRUE(pumpUntil(
            {&host, &guest, &watcher}, [&] { return guest.got.size() == 3 && !onWeb->got.empty(); },
            service));

        // From here the watchers read nothing until the room has closed.
        sendReliably(&host, startOf(32, 1));
        uploadTicks(&host, 0, 2000);
        Client* leaving = c.hostLeaves ? &host : &guest;
        Client* staying = c.hostLeaves ? &guest : &host;
        ASSERT_TRUE(pumpUntil({&host, &guest}, [&] {
            return enet_list_empty(&host.peer->outgoingCommands) &&
                   enet_list_empty(&host.peer->sentReliableCommands);
        }));
        enet_peer_disconnect_now(leaving->peer, 0);
        closeClient(leaving);
        ASSERT_TRUE(
            pumpUntil({staying}, [&] { return staying->got.back().kind == MessageKind::kClosed; }));
        if (!c.hostLeaves) {
            uploadTicks(&host, 2000, 2500);
            sendReliably(&host, overAt(2500));
        }

        ASSERT_TRUE(pumpUntil(
            {staying, &watcher}, [&] { return hasEnd(watcher.got) && hasEnd(messagesOf(*onWeb)); },
            service));
        const std::uint32_t ticks = c.hostLeaves ? 2000 : 2500;
        for (const std::vector<Message>& got : {watcher.got, messagesOf(*onWeb)}) {
            const Handed handed = handedOf(got);
            EXPECT_EQ(handed.start, std::vector<std::uint8_t>(32, 1));
            EXPECT_TRUE(handed.ticksAre(ticks));
            EXPECT_EQ(handed.outOfOrder, 0);
            ASSERT_EQ(handed.ends.size(), 1u);
            EXPECT_EQ(handed.ends[0].kind, c.end);
            EXPECT_TRUE(c.end != MessageKind::kClosed ||
                        handed.ends[0].closed == Closing::kHostLeft);
        }
        running.halt();
        const Lobby& lobby = running.server.lobby;
        EXPECT_EQ(lobbyWatchers(lobby), 0) << "handed their end, they left their seats";
        EXPECT_EQ(lobbyRecordBytes(lobby), 0u) << "and the room its record";
        for (const Room& r : lobby.rooms) {
            EXPECT_FALSE(r.live || r.lingering);
        }
        EXPECT_EQ(lobby.counts.unexpected, 0u);
        closeClient(staying);
        closeClient(&watcher);
    }
}

// The server's loop runs in the test's thread here, so its queues can be
// read as it goes: an ENet watcher that stops servicing its host while the
// match runs on holds at most kWatcherQueueMax messages in the server, and
// loses its seat; the one that reads gets the whole match.
TEST(Watchers, AnEnetOneThatStopsReadingHoldsABoundedQueueAndIsDropped) {
    RunningServer running;
    ASSERT_TRUE(running.start(roomyLimits()));
    running.halt();
    Server* server = &running.server;
    const auto pass = [server] { serverPass(server, 0); };
    const std::uint16_t port = serverPort(*server);
    Client host{}, guest{}, idle{}, reader{};
    const std::string code = meetDirect(&host, &guest, port, pass);
    ASSERT_FALSE(code.empty());
    for (Client* w : {&idle, &reader}) {
        ASSERT_TRUE(connectClient(w, port));
        ASSERT_TRUE(pumpUntil(
            {w}, [&] { return w->connected; }, pass));
        sendReliably(w, watchOf(code));
        ASSERT_TRUE(pumpUntil(
            {w}, [&] { return !w->got.empty(); }, pass));
    }
    int idleSlot = -1;
    for (std::size_t k = 0; k < server->enet.host->peerCount; ++k) {
        idleSlot = server->enet.host->peers[k].address.port == clientPort(idle)
                       ? static_cast<int>(k)
                       : idleSlot;
    }
    ASSERT_GE(idleSlot, 0);
    ASSERT_EQ(lobbyWatching(server->lobby, idleSlot), 0);

    const std::vector<Client*> playing = {&host, &guest, &reader};
    sendReliably(&host, startOf(kRelayMax, 2));
    constexpr std::uint32_t kTicks = 40 * kMatchInputsMax;
    std::size_t mostQueued = 0;
    for (std::uint32_t from = 0; from < kTicks; from += kMatchInputsMax) {
        sendReliably(&host, inputsAt(from, kMatchInputsMax));
        for (int k = 0; k < 5; ++k) {
            pass();
            for (Client* c : playing) {
                serviceClient(c);
            }
            ENetPeer& peer = server->enet.host->peers[idleSlot];
            mostQueued = std::max(mostQueued, enet_list_size(&peer.outgoingCommands) +
                                                  enet_list_size(&peer.sentReliableCommands));
        }
    }
    ASSERT_TRUE(pumpUntil(
        playing, [&] { return handedOf(reader.got).ticksAre(kTicks); }, pass));
    EXPECT_LE(mostQueued, kWatcherQueueMax + 1) << "its messages and at most a ping";
    EXPECT_EQ(lobbyRecordBytes(server->lobby), kRelayMax + kTicks * 2)
        << "one record, whatever the watchers";

    // ENet's silence or the seat's own check drops it within kUnreadMax or so.
    const Millis until = clockNow() + kUnreadMax + kPatience;
    while (lobbyWatching(server->lobby, idleSlot) >= 0 && clockNow() < until) {
        pass();
        for (Client* c : playing) {
            serviceClient(c);
        }
        clockSleep(2);
    }
    EXPECT_EQ(lobbyWatching(server->lobby, idleSlot), -1);
    EXPECT_FALSE(server->lobby.games[idleSlot].connected);
    EXPECT_EQ(server->lobby.counts.watchersUnread, 1u) << "dropped for reading nothing";
    ASSERT_TRUE(pumpUntil(
        playing,
        [&] {
            bool recordSeen = false;
            return lastWatchers(guest.got, &recordSeen) == 1;
        },
        pass));
    EXPECT_EQ(lobbyWatchers(server->lobby), 1) << "the reader stays";
    for (Client* c : {&host, &guest, &idle, &reader}) {
        closeClient(c);
    }
}

}  // namespace
