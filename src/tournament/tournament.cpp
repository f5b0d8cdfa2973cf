/*
 * Updates and queries the tournament record in place. Players are only appended, so an index stays
 * valid as others join, and results go only to the last round, once per table. Joining and
 * renaming both gather the names already taken and have the typed one checked before they touch
 * the record; a refused call leaves the record as it was.
 */
#include "tournament/tournament.h"

#include <algorithm>

namespace {

// Finds a table that can still take a result, or null. Looking only at the last round keeps
// earlier results fixed once a new round is paired.
Table* pendingTable(Tournament* t, int table) {
    if (t->roundCount == 0) {
        return nullptr;
    }
    Round& r = t->rounds[t->roundCount - 1];
    if (table < 0 || table >= r.tableCount) {
        return nullptr;
    }
    Table* out = &r.tables[table];
    return out->end == TableEnd::kPending && out->guest != kNoPlayer ? out : nullptr;
}

// The halves a played match gives its host: more points win, equal draw.
int playedHalves(int mine, int theirs) {
    // endTable calls this once per side with the scores swapped: 5 against 3 gives 2 and 0, 4
    // against 4 gives 1 and 1.
    return mine > theirs ? kWinHalves : mine == theirs ? kDrawHalves : 0;
}

// Every name in the tournament but `except`'s, as checkName compares them;
// their count.
int namesBut(const Tournament& t, int except, Nickname out[kTournamentPlayersMax]) {
    // Passing kNoPlayer as `except` leaves nobody out, since -1 matches no index.
    int n = 0;
    for (int k = 0; k < t.playerCount && k < kTournamentPlayersMax; ++k) {
        if (k != except) {
            out[n++] = t.players[k].name;
        }
    }
    return n;
}

}  // namespace

int roundsNeeded(int players) {
    int rounds = 0;
    // For 5 players, 1, 2 and 4 fall short and 8 does not, so the result is 3. The bound of 31
    // stops the shift before it would overflow an int.
    while (rounds < 31 && (1 << rounds) < players) {
        ++rounds;
    }
    return rounds;
}

int addPlayer(Tournament* t, const Nickname& name) {
    if (t->playerCount >= kTournamentPlayersMax) {
        return kNoPlayer;
    }
    const int k = t->playerCount++;
    // The round count is also the index of the next round: someone joining during the second round
    // gets 2.
    t->players[k] = TournamentPlayer{name, true, t->roundCount};
    return k;
}

void setPresent(Tournament* t, int player, bool present) {
    if (player >= 0 && player < t->playerCount) {
        t->players[player].present = present;
    }
}

bool endTable(Tournament* t, int table, TableEnd end, int hostScore, int guestScore, int hostHalves,
              int guestHalves) {
    Table* d = pendingTable(t, table);
    if (d == nullptr || end == TableEnd::kPending || end == TableEnd::kBye) {
        return false;
    }
    d->end = end;
    // Scores are raised to 0 before they are compared, so -1 against 0 counts as a draw.
    d->hostScore = std::max(hostScore, 0);
    d->guestScore = std::max(guestScore, 0);
    switch (end) {
        case TableEnd::kPlayed:
            d->hostHalves = playedHalves(d->hostScore, d->guestScore);
            d->guestHalves = playedHalves(d->guestScore, d->hostScore);
            break;
        case TableEnd::kHostLeft:
            d->hostHalves = 0;
            d->guestHalves = kWinHalves;
            break;
        case TableEnd::kGuestLeft:
            d->hostHalves = kWinHalves;
            d->guestHalves = 0;
            break;
        case TableEnd::kAwarded:
            d->hostHalves = std::clamp(hostHalves, 0, kWinHalves);
            d->guestHalves = std::clamp(guestHalves, 0, kWinHalves);
            break;
        default:  // both left: a loss for each
            d->hostHalves = 0;
            d->guestHalves = 0;
            break;
    }
    return true;
}

bool roundOver(const Tournament& t) {
    if (t.roundCount == 0) {
        return true;
    }
    const Round& r = t.rounds[t.roundCount - 1];
    // A last round without tables counts as over, because none_of is true on an empty range.
    return std::none_of(r.tables, r.tables + r.tableCount,
                        [](const Table& d) { return d.end == TableEnd::kPending; });
}

int halvesOf(const Tournament& t, int player) {
    int halves = 0;
    for (int r = 0; r < t.roundCount; ++r) {
        const Round& round = t.rounds[r];
        for (int k = 0; k < round.tableCount; ++k) {
            const Table& d = round.tables[k];
            if (d.end == TableEnd::kPending) {
                continue;
            }
            halves += d.host == player ? d.hostHalves : d.guest == player ? d.guestHalves : 0;
        }
    }
    return halves;
}

JoinRefusal joinTournament(Tournament* t, std::string_view typed, int* player, NameRefusal* why) {
    *player = kNoPlayer;
    *why = NameRefusal::kNone;
    // Tested before the name, so a full tournament answers kFull whatever was typed, and addPlayer
    // below is sure to find room.
    if (t->playerCount >= kTournamentPlayersMax) {
        return JoinRefusal::kFull;
    }
    Nickname names[kTournamentPlayersMax];
    Nickname name;
    *why = checkName(typed, names, namesBut(*t, kNoPlayer, names), &name);
    if (*why != NameRefusal::kNone) {
        return JoinRefusal::kName;
    }
    *player = addPlayer(t, name);
    return JoinRefusal::kNone;
}

NameRefusal renamePlayer(Tournament* t, int player, std::string_view typed) {
    if (player < 0 || player >= t->playerCount) {
        return NameRefusal::kCount;
    }
    Nickname names[kTournamentPlayersMax];
    Nickname name;
    // The player's own name is left out, so it cannot clash with the new one. The list is filled
    // while the arguments are evaluated, hence complete when checkName starts.
    const NameRefusal why = checkName(typed, names, namesBut(*t, player, names), &name);
    if (why == NameRefusal::kNone) {
        t->players[player].name = name;
    }
    return why;
}
