// Swiss pairings as tables of cases: whole tournaments of every size with
// no rematch and at most one bye each, the score groups, the colours, the
// bye's choice, late joiners, players who leave and come back, and the
// search beside a brute force on small classes.

#include "tournament/pairing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "tournament_support.h"

namespace {

// The count is the smallest number of rounds whose power of two reaches the class size: 16 players
// need 4, and a 17th makes it 5. With nobody or one player there is nothing to play.
TEST(Pairing, RoundsNeededForAClass) {
    const int cases[][2] = {{0, 0},  {1, 0},  {2, 1},  {3, 2},  {4, 2},  {5, 3},  {8, 3}, {9, 4},
                            {16, 4}, {17, 5}, {28, 5}, {30, 5}, {32, 5}, {33, 6}, {64, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(roundsNeeded(c[0]), c[1]) << c[0];
    }
}

// The colours a player has had, oldest first: +1 host, -1 guest.
std::map<int, std::vector<int>> coloursOf(const Tournament& t) {
    std::map<int, std::vector<int>> out;
    for (int r = 0; r < t.roundCount; ++r) {
        for (int k = 0; k < t.rounds[r].tableCount; ++k) {
            const Table& d = t.rounds[r].tables[k];
            // A bye gives no colour, so it neither breaks nor extends a run of the same one.
            if (d.guest != kNoPlayer) {
                out[d.host].push_back(1);
                out[d.guest].push_back(-1);
            }
        }
    }
    return out;
}

// Plays complete tournaments for each size under each rule and checks every round as it is paired,
// then the whole history at the end. The sizes take in odd classes, which need a bye, and the
// neighbours of powers of two, where the number of rounds changes.
TEST(Pairing, WholeTournamentsPairEveryoneOnceARoundWithNoRematchAndOneByeEach) {
    const int sizes[] = {2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 16, 17, 25, 30, 31, 33, 48, 63, 64};
    const MatchRule rules[] = {lowerIndexWins, hostWins, allDraw, mixed};
    for (const int n : sizes) {
        for (int ruleIndex = 0; ruleIndex < 4; ++ruleIndex) {
            const MatchRule rule = rules[ruleIndex];
            SCOPED_TRACE(testing::Message() << n << " players, rule " << ruleIndex);
            auto t = tournamentOf(n);
            std::map<int, int> byes;
            for (int round = 0; round < roundsNeeded(n); ++round) {
                PairingReport report;
                ASSERT_TRUE(pairNextRound(t.get(), &report));
                EXPECT_EQ(report.rematches, 0);
                // These sizes must be settled by a search that ran to its end, not by one cut off
                // at its limit.
                EXPECT_FALSE(report.bounded);
                const Round& r = t->rounds[t->roundCount - 1];
                // Counts the seats each player holds this round. All ones means that nobody was
                // left out and nobody sits at two tables.
                std::vector<int> seen(n, 0);
                for (int k = 0; k < r.tableCount; ++k) {
                    const Table& d = r.tables[k];
                    ++seen[d.host];
                    if (d.guest == kNoPlayer) {
                        EXPECT_EQ(d.end, TableEnd::kBye);
                        EXPECT_EQ(k, r.tableCount - 1) << "the bye is the last table";
                        ++byes[d.host];
                    } else {
                        ++seen[d.guest];
                    }
                }
                EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int s) { return s == 1; }));
                // By score: when results do not lean on colours, a
                // table's players are at most a win apart, and few tables
                // float across score groups at all. (When the host always
                // wins, colours alone sort the groups, and they give way.)
                if (rule == lowerIndexWins || rule == allDraw) {
                    int floats = 0;
                    for (int k = 0; k < r.tableCount; ++k) {
                        const Table& d = r.tables[k];
                        if (d.guest != kNoPlayer) {
                            const int gap = std::abs(halvesOf(*t, d.host) - halvesOf(*t, d.guest));
                            EXPECT_LE(gap, kWinHalves) << "table " << k;
                            floats += gap > 0;
                        }
                    }
                    // Allows a quarter of the tables, rounded up, plus one: 3 for 8 tables, 5 for
                    // 16. Odd score groups make some floats unavoidable.
                    EXPECT_LE(floats, (r.tableCount + 3) / 4 + 1);
                }
                // Rounding up makes room for the bye: 5 players fill 3 tables, 4 players fill 2.
                EXPECT_EQ(r.tableCount, (n + 1) / 2);
                // The round has to be finished here, since pairNextRound refuses to go on while
                // tables are still open.
                playRound(t.get(), rule);
            }
            // Fewer rounds than players: no pair twice, nobody sits out twice.
            int pairs = 0;
            for (int r = 0; r < t->roundCount; ++r) {
                // Takes the bye's table off in odd classes, as it is no meeting. Five players over
                // 3 rounds give 3 x (3 - 1) = 6 pairs; a rematch would leave fewer distinct pairs
                // than that.
                pairs += t->rounds[r].tableCount - (n % 2);
            }
            EXPECT_EQ(static_cast<int>(metPairs(*t).size()), pairs);
            for (const auto& [player, count] : byes) {
                EXPECT_EQ(count, 1) << player;
            }
            // Colours alternate: never three in a row alike, never two more
            // of one than of the other.
            for (const auto& [player, colours] : coloursOf(*t)) {
                // The running sum is checked after each match rather than at the end alone, so a
                // lean that later evens out is still caught.
                int balance = 0;
                for (std::size_t k = 0; k < colours.size(); ++k) {
                    balance += colours[k];
                    EXPECT_LE(std::abs(balance), 2) << player;
                    if (k >= 2) {
                        EXPECT_FALSE(colours[k] == colours[k - 1] && colours[k] == colours[k - 2])
                            << player << " three times alike";
                    }
                }
            }
        }
    }
}

// With no results yet, players rank by index: 0 to 3 meet 4 to 7 in order. The host comes from the
// top half on even tables and from the bottom half on odd ones.
TEST(Pairing, TheFirstRoundPairsTheTopHalfWithTheBottomAndAlternatesColours) {
    auto t = tournamentOf(8);
    PairingReport report;
    ASSERT_TRUE(pairNextRound(t.get(), &report));
    const Round& r = t->rounds[0];
    ASSERT_EQ(r.tableCount, 4);
    const int want[4][2] = {{0, 4}, {5, 1}, {2, 6}, {7, 3}};  // host, guest
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.tables[k].host, want[k][0]) << k;
        EXPECT_EQ(r.tables[k].guest, want[k][1]) << k;
    }
}

TEST(Pairing, WinnersMeetWinnersAndColoursSwap) {
    auto t = tournamentOf(8);
    PairingReport report;
    // Plays one round and leaves the next one paired but not played, which is the round looked at
    // below.
    ASSERT_TRUE(playRounds(t.get(), 1, lowerIndexWins, &report));  // 0 to 3 win
    const Round& r = t->rounds[1];
    std::map<int, int> colour;  // round 1's: +1 host
    for (int k = 0; k < t->rounds[0].tableCount; ++k) {
        colour[t->rounds[0].tables[k].host] = 1;
        colour[t->rounds[0].tables[k].guest] = -1;
    }
    for (int k = 0; k < r.tableCount; ++k) {
        const Table& d = r.tables[k];
        // Four winners and four losers split evenly into tables, so no table needs to mix scores.
        EXPECT_EQ(halvesOf(*t, d.host), halvesOf(*t, d.guest)) << k;
        EXPECT_EQ(colour[d.host], -1) << "the host of table " << k << " was a guest";
        EXPECT_EQ(colour[d.guest], 1) << k;
    }
}

// Runs five players through five rounds, enough for each to sit out once, and works out separately
// who should get the bye each time.
TEST(Pairing, TheByeGoesToTheLowestRankedWhoHasNotHadOne) {
    auto t = tournamentOf(5);
    PairingReport report;
    std::vector<int> byes;
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(pairNextRound(t.get(), &report));
        // Copies, not references: the round is emptied for a moment below, and the copy is what
        // puts it back.
        const Round r = t->rounds[t->roundCount - 1];
        const Table bye = r.tables[r.tableCount - 1];
        ASSERT_EQ(bye.guest, kNoPlayer);
        EXPECT_EQ(bye.hostHalves, kByeHalves);
        // The lowest-ranked among those without a bye, unless that would
        // force a rematch: check it is no one ranked below them.
        Standing s[kTournamentPlayersMax];
        // The bye scores as soon as it is paired, so leaving this round in would rank its player
        // higher than when the choice was made.
        t->rounds[t->roundCount - 1].tableCount = 0;  // ranks before this round
        const int n = computeStandings(*t, s);
        t->rounds[t->roundCount - 1] = r;
        int lowest = -1;
        // Climbs from the last rank and stops at the first player who has not sat out yet.
        for (int k = n - 1; k >= 0 && lowest < 0; --k) {
            if (std::find(byes.begin(), byes.end(), s[k].player) == byes.end()) {
                lowest = s[k].player;
            }
        }
        EXPECT_EQ(bye.host, lowest) << "round " << round + 1;
        byes.push_back(bye.host);
        playRound(t.get(), lowerIndexWins);
    }
    std::sort(byes.begin(), byes.end());
    EXPECT_EQ(byes, (std::vector<int>{0, 1, 2, 3, 4})) << "five rounds, five byes, one each";
}

// The point is there from the moment of pairing, and endTable turns down a later result for that
// table without altering the score.
TEST(Pairing, AByeCountsOnePointWhateverTheScore) {
    auto t = tournamentOf(3);
    PairingReport report;
    ASSERT_TRUE(pairNextRound(t.get(), &report));
    const Round& r = t->rounds[0];
    const int bye = r.tables[r.tableCount - 1].host;
    EXPECT_EQ(halvesOf(*t, bye), kByeHalves) << "at once, before the others finish";
    EXPECT_FALSE(endTable(t.get(), r.tableCount - 1, TableEnd::kPlayed, 0, 90))
        << "a bye's result is not the game's to change";
    EXPECT_EQ(halvesOf(*t, bye), kByeHalves);
}

TEST(Pairing, ALateJoinerEntersTheNextRoundWithNoPoints) {
    auto t = tournamentOf(6);
    PairingReport report;
    ASSERT_TRUE(pairNextRound(t.get(), &report));
    // The round in progress is left alone; joinedRound records how many rounds had been paired by
    // then.
    const int late = addPlayer(t.get(), nameOf(6));  // joins during round 1
    EXPECT_EQ(t->players[late].joinedRound, 1);
    EXPECT_EQ(t->rounds[0].tableCount, 3) << "round 1 stays as it was paired";
    EXPECT_FALSE(pairNextRound(t.get(), &report)) << "round 1 is not over";
    playRound(t.get(), lowerIndexWins);
    ASSERT_TRUE(pairNextRound(t.get(), &report));
    const Round& r = t->rounds[1];
    EXPECT_EQ(r.tableCount, 4);
    EXPECT_EQ(halvesOf(*t, late), kByeHalves)
        << "lowest-ranked with no bye yet: the late joiner sits out, scoring the bye";
    EXPECT_EQ(r.tables[3].host, late);
    playRound(t.get(), lowerIndexWins);
    const int later = addPlayer(t.get(), nameOf(7));
    ASSERT_TRUE(pairNextRound(t.get(), &report));
    const Round& r3 = t->rounds[2];
    EXPECT_EQ(r3.tableCount, 4) << "eight players, no bye";
    int tables = 0;
    for (int k = 0; k < r3.tableCount; ++k) {
        // Adds 1 for each table the newcomer sits at, so the total catches both a missing seat and
        // a double one.
        tables += r3.tables[k].host == later || r3.tables[k].guest == later;
    }
    EXPECT_EQ(tables, 1);
    EXPECT_EQ(report.rematches, 0);
}

// Follows one player through four rounds: a win, a departure during the second, an absence in the
// third and a return in the fourth. Their score must stay at the first win throughout.
TEST(Pairing, APlayerWhoLeavesMidRoundLosesIsNotPairedAndComesBackWithTheirPoints) {
    auto t = tournamentOf(8);
    PairingReport report;
    ASSERT_TRUE(playRounds(t.get(), 1, lowerIndexWins, &report));
    // Player 1 (a winner of round 1) leaves in the middle of round 2.
    const int leaver = 1;
    const Round& r = t->rounds[1];
    int table = -1;
    for (int k = 0; k < r.tableCount; ++k) {
        if (r.tables[k].host == leaver || r.tables[k].guest == leaver) {
            table = k;
        }
    }
    ASSERT_GE(table, 0);
    // Which side the leaver sits on depends on the pairing, so the end given and the order of the
    // scores below are both derived from it.
    const bool hosting = r.tables[table].host == leaver;
    const int opponent = hosting ? r.tables[table].guest : r.tables[table].host;
    const int opponentBefore = halvesOf(*t, opponent);
    setPresent(t.get(), leaver, false);
    // Ahead on the scores when they left: they lose all the same.
    ASSERT_TRUE(endTable(t.get(), table, hosting ? TableEnd::kHostLeft : TableEnd::kGuestLeft,
                         hosting ? 90 : 10, hosting ? 10 : 90));
    EXPECT_EQ(halvesOf(*t, leaver), kWinHalves) << "round 1's win alone";
    EXPECT_EQ(halvesOf(*t, opponent), opponentBefore + kWinHalves) << "behind, and the winner";
    playRound(t.get(), lowerIndexWins);
    ASSERT_TRUE(pairNextRound(t.get(), &report));
    const Round& r3 = t->rounds[2];
    EXPECT_EQ(r3.tableCount, 4) << "seven present: three tables and a bye";
    EXPECT_EQ(r3.tables[3].guest, kNoPlayer);
    for (int k = 0; k < r3.tableCount; ++k) {
        EXPECT_NE(r3.tables[k].host, leaver);
        EXPECT_NE(r3.tables[k].guest, leaver);
    }
    playRound(t.get(), lowerIndexWins);
    setPresent(t.get(), leaver, true);
    ASSERT_TRUE(pairNextRound(t.get(), &report));
    const Round& r4 = t->rounds[3];
    EXPECT_EQ(r4.tableCount, 4) << "eight again, no bye";
    int found = 0;
    for (int k = 0; k < r4.tableCount; ++k) {
        if (r4.tables[k].host == leaver || r4.tables[k].guest == leaver) {
            ++found;
            const int other = r4.tables[k].host == leaver ? r4.tables[k].guest : r4.tables[k].host;
            // The leaver has one win, so this accepts an opponent with anything from no points to
            // two wins.
            EXPECT_LE(std::abs(halvesOf(*t, other) - kWinHalves), kWinHalves)
                << "paired by their kept points";
        }
    }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(halvesOf(*t, leaver), kWinHalves) << "their points kept";
}

TEST(Pairing, NoRoundWhenNoOneIsThereOrTheRoundsAreUsedUp) {
    auto t = tournamentOf(4);
    for (int k = 0; k < 4; ++k) {
        setPresent(t.get(), k, false);
    }
    // pairRound takes the tournament as const and writes the pairing here, so these trials add no
    // round and the count below starts from 0.
    Round r;
    PairingReport report;
    EXPECT_FALSE(pairRound(*t, &r, &report));
    setPresent(t.get(), 2, true);
    ASSERT_TRUE(pairRound(*t, &r, &report)) << "one player alone sits out";
    EXPECT_EQ(r.tableCount, 1);
    EXPECT_EQ(r.tables[0].host, 2);
    EXPECT_EQ(r.tables[0].guest, kNoPlayer);
    for (int k = 0; k < 4; ++k) {
        setPresent(t.get(), k, true);
    }
    // Four players run out of new opponents after three rounds. Pairing has to go on with
    // rematches until the rounds are used up.
    for (int round = 0; round < kRoundsMax; ++round) {
        ASSERT_TRUE(pairNextRound(t.get(), &report)) << round;
        playRound(t.get(), mixed);
    }
    EXPECT_FALSE(pairNextRound(t.get(), &report));
    EXPECT_EQ(t->roundCount, kRoundsMax);
}

TEST(Pairing, TwoPlayersMeetAgainOnlyWhenNothingElseIsLeft) {
    auto t = tournamentOf(2);
    PairingReport report;
    ASSERT_TRUE(playRounds(t.get(), 1, allDraw, &report));
    // The report is that of the second round, which playRounds paired after the first was played.
    EXPECT_EQ(report.rematches, 1);
    const Table& d = t->rounds[1].tables[0];
    EXPECT_EQ(d.host, t->rounds[0].tables[0].guest) << "and swap colours";
}

// Whether the players in `left` can all be paired with no rematch (one
// sitting out when odd), by trying everything.
bool pairable(std::vector<int> left, const std::set<std::pair<int, int>>& met, bool odd) {
    if (left.empty()) {
        return true;
    }
    // Tries each player as the one sitting out, including any who already had a bye. The
    // comparison below therefore puts avoiding a rematch ahead of sharing out the byes.
    if (odd) {
        for (std::size_t k = 0; k < left.size(); ++k) {
            std::vector<int> rest = left;
            rest.erase(rest.begin() + static_cast<long>(k));
            if (pairable(rest, met, false)) {
                return true;
            }
        }
        return false;
    }
    // The first player must meet somebody, so going through their possible opponents covers all
    // pairings without trying the same one in another order.
    const int a = left[0];
    for (std::size_t k = 1; k < left.size(); ++k) {
        if (met.count(pairOf(a, left[k])) != 0) {
            continue;
        }
        std::vector<int> rest = left;
        // The later position goes first; removing the front one before it would shift everyone
        // down and make k point at the wrong player.
        rest.erase(rest.begin() + static_cast<long>(k));
        rest.erase(rest.begin());
        if (pairable(rest, met, false)) {
            return true;
        }
    }
    return false;
}

TEST(Pairing, TheSearchAvoidsARematchWheneverABruteForceFindsAWay) {
    // Random histories, dense enough that the first choice is often wrong.
    std::mt19937 random(2024);
    int avoided = 0;
    int unavoidable = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int n = 4 + static_cast<int>(random() % 7);  // 4 to 10
        auto t = tournamentOf(n);
        // Gives 2 to n + 1 rounds. Small classes with many rounds have often used up their fresh
        // pairings, which supplies the cases with no way out.
        const int rounds = 2 + static_cast<int>(random() % static_cast<unsigned>(n));
        for (int r = 0; r < rounds; ++r) {
            std::vector<int> order(n);
            for (int k = 0; k < n; ++k) {
                order[k] = k;
            }
            std::shuffle(order.begin(), order.end(), random);
            // Written straight into the tournament, past the pairing code, so a history may hold
            // rematches and repeated byes that the pairing itself would avoid.
            Round& round = t->rounds[t->roundCount++];
            round = Round{};
            for (int k = 0; k + 1 < n; k += 2) {
                // The host's half points, 0, 1 or 2, with the guest getting the rest: s = 0 is a
                // guest win by 20 to 0, s = 1 a draw at 10 all.
                const int s = static_cast<int>(random() % 3);
                round.tables[round.tableCount++] = Table{
                    order[k], order[k + 1], TableEnd::kPlayed, s, 2 - s, 10 * s, 10 * (2 - s)};
            }
            if (n % 2 == 1) {
                round.tables[round.tableCount++] =
                    Table{order[n - 1], kNoPlayer, TableEnd::kBye, kByeHalves, 0, 0, 0};
            }
        }
        std::vector<int> all(n);
        for (int k = 0; k < n; ++k) {
            all[k] = k;
        }
        // Asked before pairing and from the history alone, so the expected answer owes nothing to
        // the search under test.
        const bool possible = pairable(all, metPairs(*t), n % 2 == 1);
        Round next;
        PairingReport report;
        ASSERT_TRUE(pairRound(*t, &next, &report));
        if (possible) {
            EXPECT_EQ(report.rematches, 0) << "trial " << trial;
            ++avoided;
        } else {
            // The report has to admit the rematch as well; a count stuck at 0 would pass the other
            // branch.
            EXPECT_GT(report.rematches, 0) << "trial " << trial;
            ++unavoidable;
        }
    }
    // Makes sure the random histories produced plenty of both kinds, or one of the branches could
    // go unchecked.
    EXPECT_GT(avoided, 100);
    EXPECT_GT(unavoidable, 10);
}

TEST(Pairing, ASearchWithNoWayOutEndsWithinItsBound) {
    // 31 players who have all met each other and 29 who met none of them:
    // every one of the 33 still has opponents to choose from, yet no
    // pairing without a rematch exists, and only a search that ran through
    // every way of pairing them could prove it.
    constexpr int kPlayers = 60;
    constexpr int kClique = 31;
    auto t = tournamentOf(kPlayers);
    Round* r = &t->rounds[0];
    for (int a = 0; a < kClique; ++a) {
        for (int b = a + 1; b < kClique; ++b) {
            // Moves on once a round's tables are full. These are not real rounds, as player 0 sits
            // at many tables of the first; they only record who has met whom.
            if (r->tableCount == kTablesMax + 1) {
                r = &t->rounds[++t->roundCount];
            }
            // All draws, so each of the 31 ends with 30 half points and the other 29 with none,
            // which puts the players who cannot meet again next to each other in the ranking.
            r->tables[r->tableCount++] = Table{a, b, TableEnd::kPlayed, 1, 1, 0, 0};
        }
    }
    // Until here roundCount was the index of the round being filled; one more turns it into a
    // count.
    t->roundCount += 1;
    // The pairing below needs a round still free, or it would be refused for a different reason.
    ASSERT_LT(t->roundCount, kRoundsMax);
    Round next;
    PairingReport report;
    ASSERT_TRUE(pairRound(*t, &next, &report));
    EXPECT_TRUE(report.bounded);
    // Stopping at the limit must still give a good pairing: 29 of the 31 can meet the 29 others,
    // which leaves a single pair to play again.
    EXPECT_EQ(report.rematches, 1) << "the two left over of the 31";
    EXPECT_EQ(next.tableCount, kPlayers / 2);
}

}  // namespace
