#pragma once
// Tournaments for the tests: players named by number, rounds played out by
// a rule that says who wins, and who met whom.

#include <cstdio>
#include <memory>
#include <set>
#include <utility>

#include "tournament/pairing.h"
#include "tournament/standings.h"

inline Nickname nameOf(int k) {
    Nickname n{};
    std::snprintf(n.text, sizeof n.text, "eleve %02d", k % 100);
    std::snprintf(n.key, sizeof n.key, "eleve%02d", k % 100);
    return n;
}

inline std::unique_ptr<Tournament> tournamentOf(int players) {
    auto t = std::make_unique<Tournament>();
    for (int k = 0; k < players; ++k) {
        addPlayer(t.get(), nameOf(k));
    }
    return t;
}

// How a match between host and guest ends: the scores each makes.
struct Scores {
    int host;
    int guest;
};
using MatchRule = Scores (*)(int host, int guest, int round);

inline Scores lowerIndexWins(int host, int guest, int) {
    return host < guest ? Scores{50, 20} : Scores{20, 50};
}
inline Scores hostWins(int, int, int) {
    return Scores{40, 10};
}
inline Scores allDraw(int, int, int) {
    return Scores{30, 30};
}
// Wins, draws and losses mixed by a hash of the pairing.
inline Scores mixed(int host, int guest, int round) {
    const unsigned h = static_cast<unsigned>(host * 73 + guest * 151 + round * 199) % 7;
    return h < 3 ? Scores{60, 20} : h < 5 ? Scores{10, 70} : Scores{25, 25};
}

// Ends every pending table of the last round as `rule` says.
inline void playRound(Tournament* t, MatchRule rule) {
    const Round& r = t->rounds[t->roundCount - 1];
    for (int k = 0; k < r.tableCount; ++k) {
        const Table& d = r.tables[k];
        if (d.end == TableEnd::kPending) {
            const Scores s = rule(d.host, d.guest, t->roundCount);
            endTable(t, k, TableEnd::kPlayed, s.host, s.guest);
        }
    }
}

// Pairs and plays `rounds` rounds of t by `rule`, then pairs the next.
inline bool playRounds(Tournament* t, int rounds, MatchRule rule, PairingReport* report) {
    for (int k = 0; k < rounds; ++k) {
        if (!pairNextRound(t, report)) {
            return false;
        }
        playRound(t, rule);
    }
    return pairNextRound(t, report);
}

inline std::pair<int, int> pairOf(int a, int b) {
    return a < b ? std::pair{a, b} : std::pair{b, a};
}

// Every pair that met so far.
inline std::set<std::pair<int, int>> metPairs(const Tournament& t) {
    std::set<std::pair<int, int>> out;
    for (int r = 0; r < t.roundCount; ++r) {
        for (int k = 0; k < t.rounds[r].tableCount; ++k) {
            const Table& d = t.rounds[r].tables[k];
            if (d.guest != kNoPlayer) {
                out.insert(pairOf(d.host, d.guest));
            }
        }
    }
    return out;
}
