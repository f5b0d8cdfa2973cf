#include "tournament/pairing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "tournament/standings.h"

namespace {

static_assert(kTournamentPlayersMax <= 64, "who met whom is one 64-bit word a player");

// A present player as the search sees them, in rank order.
struct Entry {
    int player;
    int halves;
    int colour;  // what they need: > 0 host, < 0 guest, 2 a must, 0 either
    int byes;
};

// How hard the search may bend: each pass allows what the one before did not.
enum class Pass { kStrict, kColoursBent, kRematches };

struct Search {
    Entry e[kTournamentPlayersMax];
    int n;
    std::uint64_t met[kTournamentPlayersMax];  // by player index
    int partner[kTournamentPlayersMax];        // by position; -1 unpaired
    int bye;                                   // position; -1 for none
    Pass pass;
    int nodes;
    bool bounded;
    bool everBounded;  // some pass ran out of steps
};

// A player's colours so far: +1 for each round as host, -1 as guest.
struct Colours {
    int balance;
    int last;        // the last round's, 0 before any
    int beforeLast;  // the one before it
};

void addColour(Colours* c, int colour) {
    c->balance += colour;
    c->beforeLast = c->last;
    c->last = colour;
}

// What a player needs from their colours so far.
int colourNeed(const Colours& c) {
    const bool twice = c.last != 0 && c.beforeLast == c.last;
    if (c.balance <= -2 || (twice && c.last < 0)) {
        return 2;
    }
    if (c.balance >= 2 || (twice && c.last > 0)) {
        return -2;
    }
    if (c.balance != 0) {
        return c.balance < 0 ? 1 : -1;
    }
    return -c.last;
}

// 2 when both must have the same colour, 1 when both would like it.
int clash(int a, int b) {
    if (a == 0 || b == 0 || (a > 0) != (b > 0)) {
        return 0;
    }
    return std::abs(a) == 2 && std::abs(b) == 2 ? 2 : 1;
}

bool haveMet(const Search& s, int i, int j) {
    return (s.met[s.e[i].player] >> s.e[j].player & 1u) != 0;
}

bool allowed(const Search& s, int i, int j) {
    if (s.pass != Pass::kRematches && haveMet(s, i, j)) {
        return false;
    }
    return s.pass != Pass::kStrict || clash(s.e[i].colour, s.e[j].colour) < 2;
}

struct Candidate {
    int position;
    int key[4];
};

// Who the player `i` would rather meet, best first: fewest rematches (only
// in the last pass), nearest score, no colour clash, then the upper half
// against the lower within a score group (for the top of the group), then
// by rank. Unpaired players sit at `from` and after.
int candidates(const Search& s, int i, int from, Candidate out[kTournamentPlayersMax]) {
    int group = 0;
    for (int j = i; j < s.n; ++j) {
        group += s.partner[j] < 0 && j != s.bye && s.e[j].halves == s.e[i].halves;
    }
    int count = 0;
    int inGroup = 0;
    for (int j = from; j < s.n; ++j) {
        if (s.partner[j] >= 0 || j == s.bye || j == i) {
            continue;
        }
        const bool same = j > i && s.e[j].halves == s.e[i].halves;
        inGroup += same;
        Candidate& c = out[count++];
        c.position = j;
        c.key[0] = s.pass == Pass::kRematches && haveMet(s, i, j);
        c.key[1] = std::abs(s.e[i].halves - s.e[j].halves);
        c.key[2] = clash(s.e[i].colour, s.e[j].colour);
        c.key[3] = same ? std::abs(inGroup - group / 2) : std::abs(j - i);
    }
    std::sort(out, out + count, [](const Candidate& a, const Candidate& b) {
        for (int k = 0; k < 4; ++k) {
            if (a.key[k] != b.key[k]) {
                return a.key[k] < b.key[k];
            }
        }
        return a.position < b.position;
    });
    return count;
}

// The next player to pair: the one left with the fewest players they may
// still meet, the higher-ranked on equal counts, so the top goes first
// until someone's choices run short; -1 when someone has none left, which
// ends the branch. The search so pairs the players it could strand before
// choices elsewhere take their last partners.
int nextToPair(const Search& s, int from) {
    int tightest = -1;
    int fewest = kTournamentPlayersMax;
    for (int u = from; u < s.n; ++u) {
        if (s.partner[u] >= 0 || u == s.bye) {
            continue;
        }
        int choices = 0;
        for (int v = from; v < s.n && choices < fewest; ++v) {
            choices += v != u && s.partner[v] < 0 && v != s.bye && allowed(s, u, v);
        }
        if (choices == 0) {
            return -1;
        }
        if (choices < fewest) {
            fewest = choices;
            tightest = u;
        }
    }
    return tightest;
}

// Pairs every unpaired player, the tightest first, backtracking; false when no
// pairing is left under this pass's rules or the steps ran out.
bool pairFrom(Search* s, int from) {
    while (from < s->n && (s->partner[from] >= 0 || from == s->bye)) {
        ++from;
    }
    if (from == s->n) {
        return true;
    }
    const int i = nextToPair(*s, from);
    if (i < 0) {
        return false;
    }
    Candidate list[kTournamentPlayersMax];
    const int count = candidates(*s, i, from, list);
    for (int k = 0; k < count; ++k) {
        const int j = list[k].position;
        if (!allowed(*s, i, j)) {
            continue;
        }
        if (++s->nodes > kPairingNodesMax) {
            s->bounded = true;
            return false;
        }
        s->partner[i] = j;
        s->partner[j] = i;
        if (pairFrom(s, from)) {
            return true;
        }
        s->partner[i] = -1;
        s->partner[j] = -1;
        if (s->bounded) {
            return false;
        }
    }
    return false;
}

// Who may sit out, best first: the lowest-ranked without a bye, then the
// lowest-ranked of those with the fewest.
int byeOrder(const Search& s, int out[kTournamentPlayersMax]) {
    int count = 0;
    for (int byes = 0; count < s.n; ++byes) {
        for (int j = s.n - 1; j >= 0; --j) {
            if (s.e[j].byes == byes) {
                out[count++] = j;
            }
        }
    }
    return count;
}

bool pairAll(Search* s) {
    int order[kTournamentPlayersMax];
    const int byes = s->n % 2 == 1 ? byeOrder(*s, order) : 0;
    for (const Pass pass : {Pass::kStrict, Pass::kColoursBent, Pass::kRematches}) {
        s->pass = pass;
        s->nodes = 0;
        s->bounded = false;
        for (int k = 0; k < std::max(byes, 1); ++k) {
            std::fill(s->partner, s->partner + s->n, -1);
            s->bye = byes > 0 ? order[k] : -1;
            if (pairFrom(s, 0)) {
                return true;
            }
            s->everBounded = s->everBounded || s->bounded;
            if (s->bounded || pass == Pass::kRematches) {
                break;
            }
        }
    }
    return false;
}

void gather(const Tournament& t, Search* s) {
    Standing ranked[kTournamentPlayersMax];
    const int count = computeStandings(t, ranked);
    Colours colours[kTournamentPlayersMax] = {};
    *s = Search{};
    for (int r = 0; r < t.roundCount; ++r) {
        const Round& round = t.rounds[r];
        for (int k = 0; k < round.tableCount; ++k) {
            const Table& d = round.tables[k];
            if (d.guest == kNoPlayer || d.host < 0 || d.host >= count || d.guest < 0 ||
                d.guest >= count) {
                continue;
            }
            s->met[d.host] |= std::uint64_t{1} << d.guest;
            s->met[d.guest] |= std::uint64_t{1} << d.host;
            addColour(&colours[d.host], 1);
            addColour(&colours[d.guest], -1);
        }
    }
    for (int k = 0; k < count; ++k) {
        const int p = ranked[k].player;
        if (t.players[p].present) {
            s->e[s->n++] = Entry{p, ranked[k].halves, colourNeed(colours[p]), ranked[k].byes};
        }
    }
}

// The host of a table: the one who needs it more; on equal needs the
// higher-ranked (`a`) has their way, and with none the first round's
// colours alternate from table to table.
bool firstHosts(const Entry& a, const Entry& b, int table) {
    if (a.colour != b.colour) {
        return a.colour > b.colour;
    }
    if (a.colour != 0) {
        return a.colour > 0;
    }
    return table % 2 == 0;
}

void lay(const Search& s, Round* out, PairingReport* report) {
    *out = Round{};
    for (int i = 0; i < s.n; ++i) {
        const int j = s.partner[i];
        if (j < i) {
            continue;
        }
        const Entry& a = s.e[i];
        const Entry& b = s.e[j];
        const bool aHosts = firstHosts(a, b, out->tableCount);
        const int host = aHosts ? a.player : b.player;
        const int guest = aHosts ? b.player : a.player;
        out->tables[out->tableCount++] = Table{host, guest, TableEnd::kPending, 0, 0, 0, 0};
        report->rematches += haveMet(s, i, j);
        report->colourClashes += clash(a.colour, b.colour) == 2;
    }
    if (s.bye >= 0) {
        out->tables[out->tableCount++] =
            Table{s.e[s.bye].player, kNoPlayer, TableEnd::kBye, kByeHalves, 0, 0, 0};
    }
}

}  // namespace

bool pairRound(const Tournament& t, Round* out, PairingReport* report) {
    *out = Round{};
    *report = PairingReport{};
    if (t.roundCount >= kRoundsMax || !roundOver(t)) {
        return false;
    }
    Search s;
    gather(t, &s);
    if (s.n == 0 || !pairAll(&s)) {
        return false;
    }
    report->nodes = s.nodes;
    report->bounded = s.everBounded;
    lay(s, out, report);
    return true;
}

bool pairNextRound(Tournament* t, PairingReport* report) {
    Round next;
    if (!pairRound(*t, &next, report)) {
        return false;
    }
    t->rounds[t->roundCount++] = next;
    return true;
}
