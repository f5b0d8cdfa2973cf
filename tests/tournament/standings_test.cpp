// The standings as the projector shows them: points, then Buchholz, then
// the match points scored, ranks shared on a full tie; a player who leaves
// loses, both leaving lose both, a bye counts its points at once and its
// own in the Buchholz.

#include "tournament/standings.h"

#include <gtest/gtest.h>

#include <string>

#include "tournament_support.h"

namespace {

// A round laid by hand: tables of (host, guest), the bye (guest kNoPlayer) last.
void layRound(Tournament* t, std::initializer_list<std::pair<int, int>> tables) {
    Round& r = t->rounds[t->roundCount++];
    r = Round{};
    for (const auto& [host, guest] : tables) {
        r.tables[r.tableCount++] = guest == kNoPlayer
                                       ? Table{host, guest, TableEnd::kBye, kByeHalves, 0, 0, 0}
                                       : Table{host, guest, TableEnd::kPending, 0, 0, 0, 0};
    }
}

struct Row {
    int player;
    int halves;
    int buchholz;
    int matchPoints;
    int rank;
};

void expectStandings(const Tournament& t, std::initializer_list<Row> want) {
    Standing s[kTournamentPlayersMax];
    const int n = computeStandings(t, s);
    ASSERT_EQ(n, static_cast<int>(want.size()));
    int k = 0;
    for (const Row& w : want) {
        SCOPED_TRACE(testing::Message() << "line " << k + 1);
        EXPECT_EQ(s[k].player, w.player);
        EXPECT_EQ(s[k].halves, w.halves);
        EXPECT_EQ(s[k].buchholzHalves, w.buchholz);
        EXPECT_EQ(s[k].matchPoints, w.matchPoints);
        EXPECT_EQ(s[k].rank, w.rank);
        ++k;
    }
}

TEST(Standings, PointsThenBuchholzThenMatchPoints) {
    auto t = tournamentOf(4);
    layRound(t.get(), {{0, 1}, {2, 3}});
    endTable(t.get(), 0, TableEnd::kPlayed, 50, 20);  // 0 beats 1
    endTable(t.get(), 1, TableEnd::kPlayed, 40, 30);  // 2 beats 3
    layRound(t.get(), {{0, 2}, {1, 3}});
    endTable(t.get(), 0, TableEnd::kPlayed, 30, 30);  // a draw
    endTable(t.get(), 1, TableEnd::kPlayed, 60, 10);  // 1 beats 3
    // 0 and 2 on 1.5, 0's opponents (1, 2) with more than 2's (3, 0).
    expectStandings(*t, {{0, 3, 5, 80, 1}, {2, 3, 3, 70, 2}, {1, 2, 3, 80, 3}, {3, 0, 5, 40, 4}});
}

TEST(Standings, MatchPointsBreakATieOfPointsAndBuchholz) {
    auto t = tournamentOf(4);
    layRound(t.get(), {{0, 1}, {2, 3}});
    endTable(t.get(), 0, TableEnd::kPlayed, 45, 20);
    endTable(t.get(), 1, TableEnd::kPlayed, 70, 20);
    expectStandings(*t, {{2, 2, 0, 70, 1}, {0, 2, 0, 45, 2}, {1, 0, 2, 20, 3}, {3, 0, 2, 20, 3}});
}

TEST(Standings, AFullTieSharesItsRank) {
    auto t = tournamentOf(3);
    layRound(t.get(), {{0, 1}, {2, kNoPlayer}});
    endTable(t.get(), 0, TableEnd::kPlayed, 30, 30);
    // 0 and 1 tie on everything: both second; the bye's own score counts
    // nothing, its points count at once and as its own Buchholz.
    expectStandings(*t, {{2, 2, 2, 0, 1}, {0, 1, 1, 30, 2}, {1, 1, 1, 30, 2}});
}

TEST(Standings, HowAMatchEndsDecidesItsPoints) {
    struct Case {
        const char* what;
        TableEnd end;
        int hostScore, guestScore;
        int hostHalves, guestHalves;  // given to kAwarded alone
        int wantHost, wantGuest;
    };
    const Case cases[] = {
        {"played, the host ahead", TableEnd::kPlayed, 70, 40, 0, 0, 2, 0},
        {"played, the guest ahead", TableEnd::kPlayed, 10, 40, 0, 0, 0, 2},
        {"played, level", TableEnd::kPlayed, 40, 40, 0, 0, 1, 1},
        {"the host left while ahead", TableEnd::kHostLeft, 90, 10, 0, 0, 0, 2},
        {"the guest left while ahead", TableEnd::kGuestLeft, 10, 90, 0, 0, 2, 0},
        {"both left: a double loss", TableEnd::kBothLeft, 50, 20, 0, 0, 0, 0},
        {"the teacher gives a draw", TableEnd::kAwarded, 50, 20, 1, 1, 1, 1},
        {"the teacher gives the guest the win", TableEnd::kAwarded, 50, 20, 0, 2, 0, 2},
        {"the teacher's halves kept in bounds", TableEnd::kAwarded, 0, 0, 9, -3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = tournamentOf(2);
        layRound(t.get(), {{0, 1}});
        ASSERT_TRUE(
            endTable(t.get(), 0, c.end, c.hostScore, c.guestScore, c.hostHalves, c.guestHalves));
        EXPECT_EQ(halvesOf(*t, 0), c.wantHost);
        EXPECT_EQ(halvesOf(*t, 1), c.wantGuest);
        EXPECT_FALSE(endTable(t.get(), 0, TableEnd::kPlayed, 0, 99)) << "ended once";
        EXPECT_EQ(halvesOf(*t, 0), c.wantHost);
    }
}

TEST(Standings, PendingTablesAndAbsentPlayersCountNothing) {
    auto t = tournamentOf(4);
    layRound(t.get(), {{0, 1}, {2, 3}});
    endTable(t.get(), 0, TableEnd::kPlayed, 50, 20);
    setPresent(t.get(), 3, false);  // keeps their place in the standings
    expectStandings(*t, {{0, 2, 0, 50, 1}, {1, 0, 2, 20, 2}, {2, 0, 0, 0, 3}, {3, 0, 0, 0, 3}});
    EXPECT_FALSE(roundOver(*t));
    EXPECT_FALSE(endTable(t.get(), 2, TableEnd::kPlayed, 1, 0)) << "no such table";
    EXPECT_FALSE(endTable(t.get(), -1, TableEnd::kPlayed, 1, 0));
    EXPECT_FALSE(endTable(t.get(), 1, TableEnd::kPending, 1, 0));
    EXPECT_FALSE(endTable(t.get(), 1, TableEnd::kBye, 1, 0));
    EXPECT_TRUE(endTable(t.get(), 1, TableEnd::kBothLeft, 0, 0));
    EXPECT_TRUE(roundOver(*t));
}

TEST(Standings, APlayerAddedPastTheLimitIsRefused) {
    auto t = tournamentOf(kTournamentPlayersMax);
    EXPECT_EQ(addPlayer(t.get(), nameOf(99)), kNoPlayer);
    EXPECT_EQ(t->playerCount, kTournamentPlayersMax);
}

}  // namespace
