#pragma once
// Swiss pairing of a tournament's next round. The present players are
// ranked as the standings rank them (standings.h) and paired by score:
// the top unpaired player meets someone of their own score group, the
// upper half against the lower (the first of eight meets the fifth), or,
// when the group runs out, the nearest group's best. No two players meet
// twice while another pairing exists: the search backtracks over the
// score groups, pairing first whoever has the fewest opponents left (the
// top, until someone's choices run short), within kPairingNodesMax steps
// a pass; past that bound (or when no such pairing exists) it pairs with
// as few rematches as it finds greedily, and says so.
//
// An odd player out gets a bye: the lowest-ranked player who has not had
// one (if all have, the lowest-ranked with the fewest), unless that leaves
// the others with a rematch and another choice does not. A bye is a table
// of its own, last, with no guest; it counts kByeHalves at once.
//
// Colours: the host of each table is the player who needs it more: one
// who was guest more often, or guest in their last round; two guest
// rounds in a row, or two more guest rounds than host ones, make it a
// must: two players who must both host, or both be guests, do not meet
// unless no pairing is left without that (then a pass that bends colours
// comes before one that allows rematches). The first round alternates
// from table to table.

#include "tournament/tournament.h"

constexpr int kPairingNodesMax = 200000;

struct PairingReport {
    int nodes;          // pairings tried
    int rematches;      // tables whose players met before (0 unless none could be avoided)
    int colourClashes;  // tables where both players had to be the same colour
    bool bounded;       // the search ran out of steps
};

// The next round for `t`, into *out (not added to t). False, with *out
// empty, when the last round is not over, the rounds are used up, or no
// player is present.
bool pairRound(const Tournament& t, Round* out, PairingReport* report);

// pairRound, then adds the round to t with its bye already scored.
bool pairNextRound(Tournament* t, PairingReport* report);
