// The server's tables without a socket: games on WebSockets as the loop makes
// them (serverWebSocketCame) with no connection behind, their messages taken
// as the loop takes them, what is queued for them read back. A game that
// reads nothing holds a bounded outbox, still hears its room close, and is
// closed; one that says nothing is closed; /metrics names every count in
// Prometheus' text format.

#include "server/games.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "enet_game.h"
#include "match_record.h"
#include "server/server.h"

namespace {

struct Tables {
    Server server{};

    explicit Tables(const LobbyLimits& limits) {
        serverInitTables(&server, limits, 0, systemRandom(), nullptr);
    }
    int came(std::uint32_t host) {
        return serverWebSocketCame(&server, nullptr, Endpoint{host, 40000});
    }
    void take(int game, const std::vector<std::uint8_t>& bytes) {
        WsGame& g = server.web.games[game];
        ASSERT_EQ(wsTakePiece(&g, bytes.data(), bytes.size(), true, true, true), WsPiece::kWhole);
        serverTakeWebSocketMessage(&server, game);
    }
    void take(int game, const Message& m) {
        std::uint8_t bytes[kMessageMax];
        take(game, std::vector<std::uint8_t>(bytes, bytes + writeMessage(m, bytes)));
    }
    std::vector<Message> drain(int game) {
        std::vector<Message> got;
        WsGame* g = &server.web.games[game];
        std::uint8_t bytes[kMessageMax];
        for (std::size_t size = wsNext(g, bytes, clockNow()); size > 0;
             size = wsNext(g, bytes, clockNow())) {
            Message m{};
            EXPECT_EQ(readMessage(bytes, size, &m), Malformed::kNone);
            got.push_back(m);
        }
        return got;
    }
    // A room with its host and guest in, their first messages read.
    std::string meet(int host, int guest) {
        take(host, openFrom(Endpoint{}));
        const std::vector<Message> opened = drain(host);
        EXPECT_EQ(opened.size(), 1u);
        const std::string code(opened.at(0).code, kCodeLength);
        take(guest, joinBy(code));
        EXPECT_EQ(drain(host).size(), 1u);
        EXPECT_EQ(drain(guest).size(), 1u);
        return code;
    }
};

TEST(WebSocketTables, AGameThatReadsNothingHoldsABoundedOutboxHearsTheCloseAndGoes) {
    LobbyLimits limits = defaultLimits();
    limits.packetsPerSecond = 100000;
    Tables t(limits);
    const int host = t.came(1);
    const int guest = t.came(2);
    t.meet(host, guest);

    constexpr std::uint32_t kSent = 400;
    for (std::uint32_t k = 0; k < kSent; ++k) {
        t.take(host, quickOf(std::vector<std::uint8_t>(100, static_cast<std::uint8_t>(k))));
    }
    const LobbyCounts& counts = t.server.lobby.counts;
    EXPECT_EQ(t.server.web.games[guest].outbox.count, kOutboxMessages);
    EXPECT_EQ(counts.relayedPackets, kOutboxMessages);
    EXPECT_EQ(counts.backlog, kSent - kOutboxMessages);

    // The host leaves: the full outbox still takes the room's closing.
    serverGameLeft(&t.server, t.server.enetSlots + host);
    // Nothing written for kUnreadMax: the guest is closed, and only it.
    serverCheckWebSockets(&t.server, clockNow() + kUnreadMax);
    EXPECT_EQ(t.server.web.counts.wsUnread, 1u);
    EXPECT_TRUE(t.server.web.games[guest].killed);
    EXPECT_EQ(t.server.web.counts.wsSilent, 0u);

    const std::vector<Message> got = t.drain(guest);
    ASSERT_EQ(got.size(), kOutboxMessages + 1);
    for (std::size_t k = 0; k < kOutboxMessages; ++k) {
        ASSERT_EQ(got[k].kind, MessageKind::kRelayed);
        EXPECT_EQ(got[k].relay.bytes[0], static_cast<std::uint8_t>(k));
    }
    EXPECT_EQ(got.back().kind, MessageKind::kClosed);
    EXPECT_EQ(got.back().closed, Closing::kHostLeft);
}

TEST(WebSocketTables, AGameThatSaysNothingIsClosedOneThatSpokeStays) {
    Tables t(defaultLimits());
    const int quiet = t.came(1);
    const int speaker = t.came(1);
    t.take(speaker, openFrom(Endpoint{}));
    serverCheckWebSockets(&t.server, clockNow() + kFirstMessageWithin - 100);
    EXPECT_EQ(t.server.web.counts.wsSilent, 0u);
    serverCheckWebSockets(&t.server, clockNow() + kFirstMessageWithin);
    EXPECT_EQ(t.server.web.counts.wsSilent, 1u);
    EXPECT_TRUE(t.server.web.games[quiet].killed);
    EXPECT_FALSE(t.server.web.games[speaker].killed);
    serverCheckWebSockets(&t.server, clockNow() + kFirstMessageWithin + 1000);
    EXPECT_EQ(t.server.web.counts.wsSilent, 1u) << "counted once";
}

// Every line a comment or `name{labels} value`, every sample's family typed
// before it, and the figures those of the tables.
TEST(WebSocketTables, MetricsNameEveryCountInPrometheusTextForm) {
    Tables t(defaultLimits());
    const int host = t.came(1);
    const int guest = t.came(2);
    t.came(3);
    t.meet(host, guest);
    t.take(host, std::vector<std::uint8_t>{0x42, 1});
    t.take(guest, relayOf({1, 2}));
    t.server.web.counts.missing = 3;

    char text[kAnswerMax];
    const std::size_t size = serverWriteMetrics(t.server, text, sizeof text);
    ASSERT_LT(size, sizeof text);
    const std::regex comment(R"(# (HELP|TYPE) ([a-z_]+) .+)");
    const std::regex sample(R"(([a-z_]+)(\{[a-z_]+="[a-z0-9_]+"\})? ([0-9]+))");
    std::map<std::string, std::string> samples;
    std::map<std::string, bool> typed;
    std::size_t start = 0;
    while (start < size) {
        const std::size_t end = std::string_view(text, size).find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the last line ends";
        const std::string line(text + start, end - start);
        std::smatch m;
        if (std::regex_match(line, m, comment)) {
            if (m[1] == "TYPE") {
                EXPECT_TRUE(line.ends_with(" counter") || line.ends_with(" gauge")) << line;
                typed[m[2]] = true;
            }
        } else {
            ASSERT_TRUE(std::regex_match(line, m, sample)) << line;
            EXPECT_TRUE(typed[m[1]]) << "no TYPE before " << line;
            samples[m[1].str() + m[2].str()] = m[3];
        }
        start = end + 1;
    }
    const std::map<std::string, std::string> expected = {
        {"brevalis_rooms_open", "1"},
        {"brevalis_games{transport=\"enet\"}", "0"},
        {"brevalis_games{transport=\"websocket\"}", "3"},
        {"brevalis_rooms_total{way=\"relayed\"}", "1"},
        {"brevalis_rooms_total{way=\"direct\"}", "0"},
        {"brevalis_relayed_packets_total", "1"},
        {"brevalis_dropped_total{reason=\"kind\"}", "1"},
        {"brevalis_dropped_total{reason=\"backlog\"}", "0"},
        {"brevalis_refused_total{reason=\"server_full\"}", "0"},
        {"brevalis_http_errors_total{code=\"404\"}", "3"},
        {"brevalis_websocket_games_total", "3"},
        {"brevalis_watchers", "0"},
        {"brevalis_record_bytes", "0"},
        {"brevalis_refused_total{reason=\"no_seat\"}", "0"},
        {"brevalis_dropped_total{reason=\"upload\"}", "0"},
    };
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(samples[name], value) << name;
    }

    // Cut short by a small buffer, never past it.
    char small[64];
    std::memset(small, 'x', sizeof small);
    EXPECT_LT(serverWriteMetrics(t.server, small, sizeof small), sizeof small);
    EXPECT_NE(std::memchr(small, '\0', sizeof small), nullptr);
}

// Seats the watcher at the code: it hears kWatching, the players how many
// watch.
void seat(Tables* t, int watcher, const std::string& code, int host, int guest, int watchers) {
    t->take(watcher, watchOf(code));
    const std::vector<Message> got = t->drain(watcher);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, MessageKind::kWatching);
    EXPECT_EQ(std::string(got[0].code, kCodeLength), code);
    for (const int player : {host, guest}) {
        const std::vector<Message> told = t->drain(player);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].kind, MessageKind::kWatchers);
        EXPECT_EQ(told[0].watchers, watchers);
    }
}

// What the guest or a watcher sends as the host's match, or anything a
// watcher sends at all, reaches nobody and is counted; the host's uploads
// reach the watchers and not the players.
TEST(WebSocketTables, OnlyTheHostsUploadsReachTheWatchersAndNothingOfAWatchersTheRoom) {
    LobbyLimits limits = defaultLimits();
    limits.packetsPerSecond = 100000;
    Tables t(limits);
    const int host = t.came(1);
    const int guest = t.came(2);
    const int watcher = t.came(3);
    const std::string code = t.meet(host, guest);
    seat(&t, watcher, code, host, guest, 1);

    for (const int stranger : {guest, watcher}) {
        for (const Message& m : {startOf(40, 9), inputsAt(0, 4), overAt(4)}) {
            t.take(stranger, m);
        }
    }
    t.take(watcher, relayOf({1, 2}));
    t.take(watcher, quickOf({1, 2}));
    t.take(watcher, openFrom(Endpoint{}));
    serverHandOn(&t.server, clockNow());
    for (const int game : {host, guest, watcher}) {
        EXPECT_TRUE(t.drain(game).empty()) << game;
    }
    const LobbyCounts& counts = t.server.lobby.counts;
    EXPECT_EQ(counts.unexpected, 9u);
    EXPECT_EQ(counts.relayedPackets, 0u);
    EXPECT_EQ(lobbyRecordBytes(t.server.lobby), 0u);

    t.take(host, startOf(40, 7));
    t.take(host, inputsAt(0, 4));
    serverHandOn(&t.server, clockNow());
    const std::vector<Message> got = t.drain(watcher);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, MessageKind::kMatchStart);
    EXPECT_EQ(got[1].kind, MessageKind::kMatchInputs);
    EXPECT_TRUE(t.drain(host).empty());
    EXPECT_TRUE(t.drain(guest).empty());
}

// A watcher that reads nothing while the match goes on: the server queues
// no more than kWatcherQueueMax messages for it, hands the one that reads
// everything, and drops the idle one once it has taken nothing for
// kUnreadMax; the players hear one fewer watches.
TEST(WebSocketTables, AWatcherThatReadsNothingHoldsABoundedQueueAndIsDropped) {
    LobbyLimits limits = defaultLimits();
    limits.packetsPerSecond = 100000;
    Tables t(limits);
    const int host = t.came(1);
    const int guest = t.came(2);
    const int idle = t.came(3);
    const int reader = t.came(4);
    const std::string code = t.meet(host, guest);
    seat(&t, idle, code, host, guest, 1);
    seat(&t, reader, code, host, guest, 2);

    const Millis start = clockNow();
    constexpr std::uint32_t kTicks = 20000;
    t.take(host, startOf(kRelayMax, 1));
    Handed handed;
    std::size_t mostQueued = 0;
    for (std::uint32_t from = 0; from < kTicks; from += 4) {
        t.take(host, inputsAt(from, 4));
        serverHandOn(&t.server, start);
        for (const Message& m : t.drain(reader)) {
            handed.take(m);
        }
        mostQueued = std::max(mostQueued, t.server.web.games[idle].outbox.count);
    }
    EXPECT_EQ(mostQueued, kWatcherQueueMax);
    EXPECT_TRUE(handed.ticksAre(kTicks));
    EXPECT_EQ(handed.outOfOrder, 0);
    EXPECT_EQ(lobbyRecordBytes(t.server.lobby), kRelayMax + kTicks * 2)
        << "one record, whatever the watchers";

    serverHandOn(&t.server, start + kUnreadMax - 1);
    EXPECT_EQ(lobbyWatching(t.server.lobby, idle), 0);
    serverHandOn(&t.server, start + kUnreadMax);
    EXPECT_EQ(lobbyWatching(t.server.lobby, idle), -1);
    EXPECT_TRUE(t.server.web.games[idle].killed);
    EXPECT_EQ(t.server.lobby.counts.watchersUnread, 1u);
    EXPECT_EQ(t.server.web.counts.wsUnread, 1u);
    EXPECT_EQ(lobbyWatchers(t.server.lobby), 1);
    for (const int player : {host, guest}) {
        const std::vector<Message> told = t.drain(player);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].kind, MessageKind::kWatchers);
        EXPECT_EQ(told[0].watchers, 1);
    }
    EXPECT_EQ(lobbyWatching(t.server.lobby, reader), 0) << "the reader stays";
}

}  // namespace
