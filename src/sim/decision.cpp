#include "sim/decision.h"

#include "sim/zone.h"

namespace {

// What the opponent sees of the arena: the two zones, its own corner and
// where the target stands from it.
struct Sight {
    int positionIa;      // the opponent's zone
    int positionJoueur;  // the target's zone
    int x;               // the opponent's own dir.x
    int dx, dy;          // opponent minus target: dx < 0 target to the right, dy < 0 below
};

constexpr int kStrikeReach = 24;  // how close the target must be on one axis to be struck
constexpr int kThrowReach = 79;   // how far off the other axis a throw still aims
// The middle column is left leftwards below x 380 and rightwards from it.
constexpr int kMiddleSplit = 380;
constexpr int kCentreSplit = 390;  // the centre row is walked towards it
constexpr int kWindowLeft = 365;   // the token window in zone 7
constexpr int kWindowRight = 395;
constexpr int kCentreZone = 7;

int rowOf(int zone) {
    return zone / 3;
}
int columnOf(int zone) {
    return zone % 3;
}
bool within(int d, int reach) {
    return -reach <= d && d <= reach;
}
bool holdsToken(const pa& p) {
    return p.bonus == 1;
}

bool sameZone(const Sight& s) {
    return s.positionIa == s.positionJoueur;
}
bool sameRow(const Sight& s) {
    return rowOf(s.positionIa) == rowOf(s.positionJoueur);
}
bool inMiddleColumn(const Sight& s) {
    return columnOf(s.positionIa) == 1;
}
bool bothInColumn(const Sight& s, int column) {
    return columnOf(s.positionIa) == column && columnOf(s.positionJoueur) == column;
}

// Sideways out of the middle column: `lower` when left of x 380, `upper` from it.
int leaveMiddle(const Sight& s, int lower, int upper) {
    return s.x < kMiddleSplit ? lower : upper;
}

// Attack while stepping away from the target: sideways when `sidewaysGap`
// is within reach, else up or down when `verticalGap` is.
int attackSteppingAway(const Sight& s, int sidewaysGap, int verticalGap, int reach, int attack) {
    if (within(sidewaysGap, reach)) {
        if (s.dx < 0)
            return kCodeLeft * attack;
        if (s.dx > 0)
            return kCodeRight * attack;
    }
    if (within(verticalGap, reach)) {
        if (s.dy < 0)
            return kCodeUp * attack;
        if (s.dy > 0)
            return kCodeDown * attack;
    }
    return 0;
}

// The strike, only with the target in the opponent's own zone and close on
// one axis: a target up to 24 pixels to the right gives left and strike.
int strikeRules(const Sight& s) {
    if (!sameZone(s))
        return 0;
    return attackSteppingAway(s, s.dx, s.dy, kStrikeReach, kCodeStrike);
}

// The throw, from any zone, at a target roughly level with the opponent
// (within 79 pixels of its height for a sideways throw, of its x for an
// upright one).
int throwRules(const Sight& s) {
    return attackSteppingAway(s, s.dy, s.dx, kThrowReach, kCodeThrow);
}

// The way to the token window: down or up the side columns into the centre
// row, sideways out of the middle column, then along the centre row to x 390.
int tokenWalk(const Sight& s) {
    const int row = rowOf(s.positionIa);
    if (row == 2)
        return s.x < kCentreSplit ? kCodeRight : kCodeLeft;
    if (inMiddleColumn(s))
        return leaveMiddle(s, kCodeLeft, kCodeRight);
    return row < 2 ? kCodeDown : kCodeUp;
}

// The token run, while nobody holds the token: reaching the window in the
// middle of the centre row makes the opponent the holder. The token item
// itself stays where it lies.
int tokenRun(const Sight& s, pa& opponent) {
    if (s.positionIa == kCentreZone && kWindowLeft <= s.x && s.x <= kWindowRight) {
        opponent.bonus = 1;
    }
    return tokenWalk(s);
}

// The chase's moves once the shared row is ruled out.
int chaseAcrossRows(const Sight& s) {
    // walk to the target's row along a side column
    if (!inMiddleColumn(s) && rowOf(s.positionIa) < rowOf(s.positionJoueur))
        return kCodeDown;
    if (!inMiddleColumn(s) && rowOf(s.positionIa) > rowOf(s.positionJoueur))
        return kCodeUp;
    // step out of the middle column, as the token run does
    if (inMiddleColumn(s))
        return leaveMiddle(s, kCodeLeft, kCodeRight);
    // straight above or below in one zone: walk away from the target
    if (sameZone(s) && s.dy < 0)
        return kCodeUp;
    if (sameZone(s) && s.dy > 0)
        return kCodeDown;
    return 0;
}

// The same walk the other way round; standing still stays standing still.
int turnedAround(int walk) {
    switch (walk) {
        case kCodeUp:
            return kCodeDown;
        case kCodeDown:
            return kCodeUp;
        case kCodeLeft:
            return kCodeRight;
        case kCodeRight:
            return kCodeLeft;
        default:
            return walk;
    }
}

// The chase, while the target holds the token.
int chaseRules(const Sight& s) {
    // walk at the target along the shared row
    if (sameRow(s) && s.dx > 0)
        return kCodeLeft;
    if (sameRow(s) && s.dx < 0)
        return kCodeRight;
    return chaseAcrossRows(s);
}

// Both in one side column: on an even row step left (even in the left
// column, where the wall stops it), on an odd row move along the column
// towards the target's zone.
int hugSideColumn(const Sight& s, int column) {
    if (!bothInColumn(s, column))
        return 0;
    if (rowOf(s.positionIa) % 2 == 0)
        return kCodeLeft;
    if (s.positionIa > s.positionJoueur)
        return kCodeUp;
    if (s.positionIa < s.positionJoueur)
        return kCodeDown;
    return 0;
}

// The flight, while the opponent holds the token. 0 here is a rule of its
// own (stand still) as well as the end of the decision.
int flightRules(const Sight& s) {
    // stand still in the left column while the target is in the right one on
    // another row; the other way round the opponent keeps moving
    if (columnOf(s.positionIa) == 0 && columnOf(s.positionJoueur) == 2 && !sameRow(s))
        return 0;
    if (const int code = hugSideColumn(s, 2))
        return code;
    // walk away from the target along the shared row
    if (sameRow(s) && s.dx > 0)
        return kCodeRight;
    if (const int code = hugSideColumn(s, 0))
        return code;
    if (sameRow(s) && s.dx < 0)
        return kCodeLeft;
    // the chase turned around: away from the target's row along a side
    // column, out of the middle column the other way, and in one zone
    // towards the target
    return turnedAround(chaseAcrossRows(s));
}

}  // namespace

int iaAction(int attack1, int attack2, pa* playeurS, int type) {
    const int typeN = 1 - type;
    pa& opponent = playeurS[type];
    const pa& target = playeurS[typeN];

    Sight s{};
    s.positionJoueur = getZone(typeN, playeurS);
    s.positionIa = getZone(type, playeurS);
    s.x = opponent.dir.x;
    s.dx = opponent.dir.x - target.dir.x;
    s.dy = opponent.dir.y - target.dir.y;

    if (attack1 == 0) {
        if (const int code = strikeRules(s))
            return code;
    }
    if (attack2 == 0) {
        if (const int code = throwRules(s))
            return code;
    }
    if (!holdsToken(opponent) && !holdsToken(target))
        return tokenRun(s, opponent);
    if (holdsToken(target)) {
        if (const int code = chaseRules(s))
            return code;
    }
    if (holdsToken(opponent))
        return flightRules(s);
    return 0;
}
