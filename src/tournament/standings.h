#pragma once
// The standings of a tournament, as the projector shows them between rounds
// and the pairing orders its players. By points (in halves: a win 2, a
// draw 1, a bye 2), then by Buchholz (the sum of the opponents' points
// now), then by the match points scored (the players' own scores in their
// matches), then by who joined first. A bye counts in the Buchholz as an
// opponent with the player's own points (the rule chess federations use
// for an unplayed round): it neither lifts nor sinks a player's tie-break.
// A round a player missed (absent, or not yet joined) counts nothing; a
// bye's own score counts nothing either. Ranks are shared on a full tie
// of points, Buchholz and match points: 1, 2, 2, 4.

#include "tournament/tournament.h"

struct Standing {
    int player;
    int halves;
    int buchholzHalves;
    int matchPoints;
    int rank;    // from 1
    int played;  // ended tables with an opponent
    int byes;
};

// The standings of every player, present or not, best first; their count.
// Pending tables count nothing yet.
int computeStandings(const Tournament& t, Standing out[kTournamentPlayersMax]);

// a ranks above b on points and tie-breaks (whatever their indices).
bool aheadOf(const Standing& a, const Standing& b);
