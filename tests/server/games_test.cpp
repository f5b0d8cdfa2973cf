// The server's tables without a socket: games on WebSockets as the loop makes
// them (serverWebSocketCame) with no connection behind, their messages taken
// as the loop takes them, what is queued for them read back. A game that
// reads nothing holds a bounded outbox, still hears its room close, and is
// closed; one that says nothing is closed; /metrics names every count in
// Prometheus' text format.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "enet_game.h"
#include "server/server.h"
#include "server/web.h"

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
        WsGame& g = server.ws[game];
        ASSERT_EQ(wsTakePiece(&g, bytes.data(), bytes.size(), true, true, true), WsPiece::kWhole);
        serverTakeWebSocketMessage(&server, game);
    }
    void take(int game, const Message& m) {
        std::uint8_t bytes[kMessageMax];
        take(game, std::vector<std::uint8_t>(bytes, bytes + writeMessage(m, bytes)));
    }
    std::vector<Message> drain(int game) {
        std::vector<Message> got;
        for (std::size_t size = serverNextForWebSocket(&server, game); size > 0;
             size = serverNextForWebSocket(&server, game)) {
            Message m{};
            EXPECT_EQ(readMessage(server.frame + LWS_PRE, size, &m), Malformed::kNone);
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
    EXPECT_EQ(t.server.ws[guest].outbox.count, kOutboxMessages);
    EXPECT_EQ(counts.relayedPackets, kOutboxMessages);
    EXPECT_EQ(counts.backlog, kSent - kOutboxMessages);

    // The host leaves: the full outbox still takes the room's closing.
    serverGameLeft(&t.server, t.server.enetSlots + host);
    // Nothing written for kUnreadMax: the guest is closed, and only it.
    webCheckGames(&t.server, clockNow() + kUnreadMax);
    EXPECT_EQ(t.server.web.wsUnread, 1u);
    EXPECT_TRUE(t.server.ws[guest].killed);
    EXPECT_EQ(t.server.web.wsSilent, 0u);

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
    webCheckGames(&t.server, clockNow() + kFirstMessageWithin - 100);
    EXPECT_EQ(t.server.web.wsSilent, 0u);
    webCheckGames(&t.server, clockNow() + kFirstMessageWithin);
    EXPECT_EQ(t.server.web.wsSilent, 1u);
    EXPECT_TRUE(t.server.ws[quiet].killed);
    EXPECT_FALSE(t.server.ws[speaker].killed);
    webCheckGames(&t.server, clockNow() + kFirstMessageWithin + 1000);
    EXPECT_EQ(t.server.web.wsSilent, 1u) << "counted once";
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
    t.server.web.missing = 3;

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

}  // namespace
