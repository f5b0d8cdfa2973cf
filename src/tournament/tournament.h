#pragma once
// A class tournament as one plain record: its players, and its rounds with
// their tables and results. The server keeps one per tournament and changes
// it only through these functions and pairing.h's; standings.h reads it.
// Nothing is allocated: every table is sized by the limits below (64
// players, 16 rounds), so a tournament costs the same whatever pupils send.
//
// A player is known by their index, from 0 in the order they joined, kept
// for the whole tournament: one who leaves keeps their index and points and
// is paired again when they come back. The host of a table is the match's
// player 0 (the one who uploads its record), the guest player 1.

#include <cstdint>
#include <string_view>

#include "tournament/names.h"

constexpr int kTournamentPlayersMax = 64;
constexpr int kRoundsMax = 16;  // six rounds settle 64 players; the teacher may play on
constexpr int kTablesMax = kTournamentPlayersMax / 2;
constexpr int kNoPlayer = -1;

// Points are counted in halves, so a draw is a whole number: a win 2, a
// draw 1, a loss 0, a bye 2.
constexpr int kWinHalves = 2;
constexpr int kDrawHalves = 1;
constexpr int kByeHalves = 2;

struct TournamentPlayer {
    Nickname name;
    bool present;     // joined and not gone: only present players are paired
    int joinedRound;  // the round they were first paired in (rounds played when they joined)
};

// How a table's match ended, as the server decides it.
enum class TableEnd : std::uint8_t {
    kPending,    // not over yet
    kPlayed,     // to the end: the scores decide
    kHostLeft,   // the host left: the guest wins
    kGuestLeft,  // the guest left: the host wins
    kBothLeft,   // both left: both lose
    kAwarded,    // the teacher decided: the halves as given
    kBye,        // the odd player out, against the computer: kByeHalves whatever the score
};

// One table of a round; guest kNoPlayer for a bye.
struct Table {
    int host;
    int guest;
    TableEnd end;
    int hostHalves;  // points won, in halves
    int guestHalves;
    int hostScore;  // the match's own scores (0 when not played); a bye's counts for nothing
    int guestScore;
};

struct Round {
    Table tables[kTablesMax + 1];  // one more for the bye
    int tableCount;
};

struct Tournament {
    TournamentPlayer players[kTournamentPlayersMax];
    int playerCount;
    Round rounds[kRoundsMax];
    int roundCount;  // rounds paired so far, the last maybe still in play
};

// The rounds a Swiss tournament of `players` needs to find a single winner:
// ceil(log2 players), 0 for fewer than two.
int roundsNeeded(int players);

// Adds a present player named `name` (checked with checkName); their index,
// or kNoPlayer when the tournament is full. A player added while a round is
// in play enters the next one with no points.
int addPlayer(Tournament* t, const Nickname& name);

// A pupil joins by typing `typed`: checked against every name in the
// tournament (those who left too: they may come back) and added. kNone
// with their index in *player, or why not with *player kNoPlayer; a full
// tournament refuses with kFull.
enum class JoinRefusal : int { kNone, kName, kFull };
JoinRefusal joinTournament(Tournament* t, std::string_view typed, int* player, NameRefusal* why);

// The teacher renames a player: the same checks against everyone else.
// kNone when the name changed; the player keeps their index and points.
// kCount for a player who does not exist.
NameRefusal renamePlayer(Tournament* t, int player, std::string_view typed);

// A player leaves (between rounds or in the middle of one: their match, if
// still pending, is the caller's to end with kHostLeft or kGuestLeft) or
// comes back with their points.
void setPresent(Tournament* t, int player, bool present);

// Ends a pending table of the last round. A played match's halves follow
// from the scores (more wins, equal draws), a leaving player loses whatever
// the score, both leaving lose both. kAwarded takes the halves given
// (clamped to 0..2); the others ignore them. False for a table that does
// not exist, a bye, or one already ended.
bool endTable(Tournament* t, int table, TableEnd end, int hostScore, int guestScore,
              int hostHalves = 0, int guestHalves = 0);

// Every table of the last round is over (byes are at once).
bool roundOver(const Tournament& t);

// The halves a player has won so far: every ended table of theirs.
int halvesOf(const Tournament& t, int player);
