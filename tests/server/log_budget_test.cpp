// The log's budget per address: the limiter alone as a table of cases on
// explicit times, then the server's tables on the virtual clock, where one
// address reopening its fifth WebSocket again and again writes its burst,
// then one line saying how much was held back, while a room opened from
// another address is still written.

#include "server/log_budget.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "enet_game.h"
#include "server/games.h"
#include "server/server.h"

namespace {

constexpr int kGames = 4;  // an address may hold, as by default
constexpr int kLogBurst = logBurst(kGames);
constexpr int kLogRefill = logRefill(kGames);
static_assert(kLogBurst == 20 && kLogRefill == 2, "the cases count on these");

const std::uint32_t kA = htonl(0xCB007109);  // 203.0.113.9
const std::uint32_t kB = htonl(0xC6336402);  // 198.51.100.2
const std::uint32_t kC = htonl(0xC0000207);  // 192.0.2.7

// `count` lines from `host` at `at`, after the sweep due then; `written` of
// them go out.
struct Lines {
    Millis at;
    std::uint32_t host;
    int count;
    int written;
};

struct BudgetCase {
    const char* name;
    int addresses;
    std::vector<Lines> lines;
    Millis toldAt;     // a last sweep
    const char* told;  // what the sweeps wrote, in order
};

// Everything written to a FILE*, read back.
struct Written {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&text, &size);
    ~Written() {
        std::fclose(file);
        std::free(text);
    }
    std::string read() {
        std::fflush(file);
        return std::string(text, size);
    }
};

TEST(LogBudget, EachAddressWritesItsBurstThenItsRefillAndTheRestIsToldOnce) {
    const std::vector<BudgetCase> cases = {
        {"within the burst, nothing held", 4, {{0, kA, kLogBurst, kLogBurst}}, 10000, ""},
        {"past the burst, counted and told when the interval ends",
         4,
         {{0, kA, 25, kLogBurst}},
         10000,
         "held back 5 lines from 203.0.113.9 in the last 10 s\n"},
        {"not told before the interval ends", 4, {{0, kA, 25, kLogBurst}}, 9999, ""},
        {"one line held, said so",
         4,
         {{0, kA, kLogBurst + 1, kLogBurst}},
         10000,
         "held back 1 line from 203.0.113.9 in the last 10 s\n"},
        {"each interval gives back its refill, and the flood is told each interval",
         4,
         {{0, kA, 25, kLogBurst}, {10000, kA, 5, kLogRefill}},
         20000,
         "held back 5 lines from 203.0.113.9 in the last 10 s\n"
         "held back 3 lines from 203.0.113.9 in the last 10 s\n"},
        {"a long silence gives back the burst, no more",
         4,
         {{0, kA, kLogBurst, kLogBurst}, {500000, kA, 25, kLogBurst}},
         510000,
         "held back 5 lines from 203.0.113.9 in the last 10 s\n"},
        {"another address keeps its own budget during a flood",
         4,
         {{0, kA, 1000, kLogBurst}, {5000, kB, 3, 3}},
         10000,
         "held back 980 lines from 203.0.113.9 in the last 10 s\n"},
        {"a full table: the addresses beyond it share one budget",
         1,
         {{0, kA, 1, 1}, {0, kB, 15, 15}, {0, kC, 10, kLogBurst - 15}},
         10000,
         "held back 5 lines from other addresses in the last 10 s\n"},
        {"an address whose budget is whole again leaves its place to another",
         1,
         {{0, kA, 1, 1}, {10000, kB, kLogBurst, kLogBurst}, {10000, kC, kLogBurst, kLogBurst}},
         20000,
         ""},
        {"an address still short keeps its place: the next shares",
         1,
         {{0, kA, 5, 5}, {10000, kB, kLogBurst, kLogBurst}, {10000, kC, 1, 0}},
         20000,
         "held back 1 line from other addresses in the last 10 s\n"},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        Written log;
        LogBudgets budgets;
        logBudgetsInit(&budgets, c.addresses, kGames, 0);
        std::uint64_t held = 0;
        for (const Lines& l : c.lines) {
            logBudgetsSweep(&budgets, l.at, log.file);
            int written = 0;
            for (int k = 0; k < l.count; ++k) {
                written += logBudgetTake(&budgets, l.host) ? 1 : 0;
            }
            EXPECT_EQ(written, l.written) << "at " << l.at;
            held += static_cast<std::uint64_t>(l.count - l.written);
        }
        logBudgetsSweep(&budgets, c.toldAt, log.file);
        EXPECT_EQ(log.read(), c.told);
        EXPECT_EQ(budgets.heldBack, held);
        EXPECT_EQ(budgets.table.size(), static_cast<std::size_t>(c.addresses)) << "never grows";
    }
}

// A school behind one address, allowed 30 games: its rooms' lines in
// proportion, at once and each interval.
TEST(LogBudget, AnAddressAllowedMoreGamesWritesInProportion) {
    LogBudgets budgets;
    logBudgetsInit(&budgets, 4, 30, 0);
    int written = 0;
    for (int k = 0; k < 200; ++k) {
        written += logBudgetTake(&budgets, kA) ? 1 : 0;
    }
    EXPECT_EQ(written, 150);
    logBudgetsSweep(&budgets, kLogInterval, nullptr);
    written = 0;
    for (int k = 0; k < 200; ++k) {
        written += logBudgetTake(&budgets, kA) ? 1 : 0;
    }
    EXPECT_EQ(written, 15);
}

// The server's tables on the virtual clock, games on WebSockets without a
// connection behind, the log in memory.
struct LoggedTables {
    Written log;
    Server server{};

    LoggedTables() {
        clockUseVirtual();
        serverInitTables(&server, defaultLimits(), 0, systemRandom(), log.file);
    }
    ~LoggedTables() { clockUseReal(); }
    int came(std::uint32_t host) {
        return serverWebSocketCame(&server, nullptr, Endpoint{host, 40000});
    }
    void take(int game, const Message& m) {
        std::uint8_t bytes[kMessageMax];
        const std::size_t size = writeMessage(m, bytes);
        WsGame& g = server.web.games[game];
        ASSERT_EQ(wsTakePiece(&g, bytes, size, true, true, true), WsPiece::kWhole);
        serverTakeWebSocketMessage(&server, game);
    }
    int linesWith(const std::string& text) {
        const std::string all = log.read();
        int count = 0;
        for (std::size_t at = all.find(text); at != std::string::npos;
             at = all.find(text, at + 1)) {
            ++count;
        }
        return count;
    }
};

TEST(LogBudget, AFifthWebSocketReopenedFromOneAddressCannotFloodTheLogNorHideAnother) {
    LoggedTables t;
    const int perAddress = t.server.lobby.limits.gamesPerAddress;
    for (int k = 0; k < perAddress; ++k) {
        ASSERT_GE(t.came(kA), 0);
    }
    constexpr int kReopened = 500;
    for (int k = 0; k < kReopened; ++k) {
        const int fifth = t.came(kA);
        ASSERT_GE(fifth, 0);
        serverWebSocketWent(&t.server, fifth);
        if (k == kReopened / 2) {
            t.take(t.came(kB), openFrom(Endpoint{}));  // a player elsewhere, mid-flood
        }
    }
    const std::string refused = "refused 203.0.113.9:40000 (websocket): too many games";
    EXPECT_EQ(t.linesWith(refused), kLogBurst);
    EXPECT_EQ(t.linesWith(" opened by 198.51.100.2:40000 (websocket)"), 1);
    EXPECT_EQ(t.linesWith("held back"), 0) << "told when the interval ends";

    // The interval over, A's next line first tells what it held back.
    clockSleep(kLogInterval);
    serverWebSocketWent(&t.server, t.came(kA));
    const std::string held = "held back " + std::to_string(kReopened - kLogBurst) +
                             " lines from 203.0.113.9 in the last 10 s\n";
    EXPECT_EQ(t.linesWith(held), 1);
    EXPECT_EQ(t.server.logBudgets.heldBack, static_cast<std::uint64_t>(kReopened - kLogBurst));

    // The rest of the interval: its refill, then the rest held back again.
    for (int k = 1; k < kReopened; ++k) {
        serverWebSocketWent(&t.server, t.came(kA));
    }
    EXPECT_EQ(t.linesWith(refused), kLogBurst + kLogRefill);

    Written counts;
    serverPrintCounts(t.server, counts.file);
    EXPECT_NE(counts.read().find(" | log: held back " +
                                 std::to_string(2 * kReopened - kLogBurst - kLogRefill) + "\n"),
              std::string::npos);
    char metrics[32 * 1024];
    const std::size_t size = serverWriteMetrics(t.server, metrics, sizeof metrics);
    EXPECT_NE(std::string(metrics, size)
                  .find("\nbrevalis_log_lines_held_back_total " +
                        std::to_string(2 * kReopened - kLogBurst - kLogRefill) + "\n"),
              std::string::npos);
}

}  // namespace
