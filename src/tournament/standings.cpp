/*
 * Builds the ranking in storage the caller owns: one pass adds up each player's own halves and
 * scores, a second sums the opponents' finished totals, then the rows are sorted and numbered.
 * Until the sort, row p belongs to player p, which lets both passes index rows by host and guest;
 * afterwards only the player field tells whose row it is.
 */
#include "tournament/standings.h"

#include <algorithm>

namespace {

void credit(Standing* s, int halves, int score) {
    s->halves += halves;
    s->matchPoints += score;
}

// Calls visit(table) for every ended table whose host is a player.
template <class Visit>
void eachEnded(const Tournament& t, int players, Visit visit) {
    for (int r = 0; r < t.roundCount; ++r) {
        const Round& round = t.rounds[r];
        for (int k = 0; k < round.tableCount; ++k) {
            const Table& d = round.tables[k];
            // Only the host is checked here; the guest is left to the visitor, since a bye has
            // none.
            if (d.end != TableEnd::kPending && d.host >= 0 && d.host < players) {
                visit(d);
            }
        }
    }
}

}  // namespace

bool aheadOf(const Standing& a, const Standing& b) {
    if (a.halves != b.halves) {
        return a.halves > b.halves;
    }
    if (a.buchholzHalves != b.buchholzHalves) {
        return a.buchholzHalves > b.buchholzHalves;
    }
    return a.matchPoints > b.matchPoints;
}

int computeStandings(const Tournament& t, Standing out[kTournamentPlayersMax]) {
    const int n = std::clamp(t.playerCount, 0, kTournamentPlayersMax);
    for (int p = 0; p < n; ++p) {
        out[p] = Standing{p, 0, 0, 0, 0, 0, 0};
    }
    const auto known = [n](int p) { return p >= 0 && p < n; };
    // Points first: the Buchholz reads the opponents' totals.
    eachEnded(t, n, [&](const Table& d) {
        if (d.end == TableEnd::kBye) {
            out[d.host].halves += d.hostHalves;
            ++out[d.host].byes;
        } else if (known(d.guest)) {
            credit(&out[d.host], d.hostHalves, d.hostScore);
            credit(&out[d.guest], d.guestHalves, d.guestScore);
            ++out[d.host].played;
            ++out[d.guest].played;
        }
    });
    eachEnded(t, n, [&](const Table& d) {
        if (d.end == TableEnd::kBye) {
            // A player with a win and a bye has 4 halves by now, so the bye adds 4.
            out[d.host].buchholzHalves += out[d.host].halves;
        } else if (known(d.guest)) {
            out[d.host].buchholzHalves += out[d.guest].halves;
            out[d.guest].buchholzHalves += out[d.host].halves;
        }
    });
    // The index decides only when neither row is ahead, so the order is total and the unstable
    // std::sort has a single possible result.
    std::sort(out, out + n, [](const Standing& a, const Standing& b) {
        return aheadOf(a, b) || (!aheadOf(b, a) && a.player < b.player);
    });
    for (int k = 0; k < n; ++k) {
        // With the second and third rows tied, k = 2 copies rank 2 and k = 3 takes its position,
        // 4.
        out[k].rank = k > 0 && !aheadOf(out[k - 1], out[k]) ? out[k - 1].rank : k + 1;
    }
    return n;
}
