// Why a game is refused and why a room closes: each reason named once, in
// meet/reasons.h, and every place that shows it (the server's log, its
// counts line, /metrics, the player's line) reads that row, so a reason
// added without all its words, or two reasons sharing one, fails here.

#include "meet/reasons.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "server/server.h"

namespace {

std::vector<ReasonWords> refusalRows() {
    std::vector<ReasonWords> rows;
    for (const Refusal why : kRefusals) {
        rows.push_back(refusalWords(why));
    }
    return rows;
}

std::vector<ReasonWords> closingRows() {
    std::vector<ReasonWords> rows;
    for (const Closing why : kClosings) {
        rows.push_back(closingWords(why));
    }
    return rows;
}

TEST(Reasons, EveryReasonHasEachWordAndNoTwoShareOne) {
    const std::regex label("[a-z_]+");
    for (const auto& rows : {refusalRows(), closingRows()}) {
        std::set<std::string> logged, counted, metric, line;
        for (const ReasonWords& r : rows) {
            for (const char* word : {r.logged, r.counted, r.metric, r.line}) {
                ASSERT_NE(word, nullptr);
                EXPECT_NE(std::string(word), "");
            }
            EXPECT_TRUE(std::regex_match(r.metric, label)) << r.metric;
            logged.insert(r.logged);
            counted.insert(r.counted);
            metric.insert(r.metric);
            line.insert(r.line);
        }
        for (const auto* column : {&logged, &counted, &metric, &line}) {
            EXPECT_EQ(column->size(), rows.size());
        }
    }
    EXPECT_EQ(std::size(kRefusals), static_cast<std::size_t>(Refusal::kCount) - 1);
    EXPECT_EQ(std::size(kClosings), static_cast<std::size_t>(Closing::kCount) - 1);
}

// A code no row holds (kNone, or one from a newer server) still has words,
// none of them a known reason's.
TEST(Reasons, ACodeOutsideTheTableGetsWordsOfItsOwn) {
    for (const Refusal odd : {Refusal::kNone, Refusal::kCount, static_cast<Refusal>(200)}) {
        const ReasonWords& r = refusalWords(odd);
        EXPECT_STRNE(r.line, "");
        for (const ReasonWords& known : refusalRows()) {
            EXPECT_STRNE(r.line, known.line);
            EXPECT_STRNE(r.metric, known.metric);
        }
    }
    for (const Closing odd : {Closing::kCount, static_cast<Closing>(0), static_cast<Closing>(9)}) {
        const ReasonWords& r = closingWords(odd);
        EXPECT_STRNE(r.line, "");
        for (const ReasonWords& known : closingRows()) {
            EXPECT_STRNE(r.line, known.line);
        }
    }
}

std::string countsLine(const Server& server) {
    std::FILE* out = std::tmpfile();
    serverPrintCounts(server, out);
    std::string text;
    std::rewind(out);
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) {
        text += static_cast<char>(c);
    }
    std::fclose(out);
    return text;
}

// Each reason's count shows under its own words: a count read from another
// reason's place in the lobby's table would show a wrong figure.
TEST(Reasons, TheCountsLineAndMetricsShowEachReasonsOwnCount) {
    Server server{};
    serverInitTables(&server, defaultLimits(), 0, systemRandom(), nullptr);
    LobbyCounts& counts = server.lobby.counts;
    for (const Refusal why : kRefusals) {
        counts.refused[static_cast<int>(why)] = 100 + static_cast<std::uint32_t>(why);
    }
    for (const Closing why : kClosings) {
        counts.closed[static_cast<int>(why)] = 200 + static_cast<std::uint32_t>(why);
    }
    const std::string line = countsLine(server);
    std::string metrics(kAnswerMax, '\0');
    metrics.resize(serverWriteMetrics(server, metrics.data(), metrics.size()));
    for (const Refusal why : kRefusals) {
        const ReasonWords& r = refusalWords(why);
        const std::string count = std::to_string(100 + static_cast<int>(why));
        EXPECT_NE(line.find(std::string(" ") + r.counted + " " + count + " "), std::string::npos)
            << r.counted;
        EXPECT_NE(metrics.find(std::string("brevalis_refused_total{reason=\"") + r.metric + "\"} " +
                               count + "\n"),
                  std::string::npos)
            << r.metric;
    }
    for (const Closing why : kClosings) {
        const ReasonWords& r = closingWords(why);
        const std::string count = std::to_string(200 + static_cast<int>(why));
        EXPECT_NE(line.find(std::string(" ") + r.counted + " " + count + " "), std::string::npos)
            << r.counted;
        EXPECT_NE(metrics.find(std::string("brevalis_rooms_closed_total{why=\"") + r.metric +
                               "\"} " + count + "\n"),
                  std::string::npos)
            << r.metric;
    }
}

}  // namespace
