/*
 * Checks iaAction, which picks the opponent's move, against a table of exact answers and a wide
 * sweep of general rules. Both go through decide, which builds two records, hands iaAction a copy
 * and keeps the originals for comparison. The table test expects one code and one bonus per row,
 * while the sweep asks brokenRule for the first rule a decision breaks. In both, strayWrites looks
 * for writes outside the opponent's bonus. The tests carry nothing from one decision to the next.
 */
#include "sim/decision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <type_traits>

#include "sim/zone.h"

namespace {

// The decision may write the opponent's bonus and nothing else, which is
// checked byte for byte.
static_assert(std::has_unique_object_representations_v<pa>);

struct Side {
    int x, y, bonus;
};

pa fighter(Side s, int index) {
    // Zeroing the record first gives the fields not set below a known value, so the byte
    // comparison never sees leftover memory.
    pa p{};
    p.dir.x = static_cast<std::int16_t>(s.x);
    p.dir.y = static_cast<std::int16_t>(s.y);
    p.bonus = s.bonus;
    p.pv = 80;
    // vig and type differ between the two records, so one copied over the other shows even when
    // both fighters share a spot and a bonus.
    p.vig = 13 + index;
    p.type = index;
    return p;
}

// Both arrays go by record number, not by role: with type 1 the opponent is at [1] and the target
// at [0]. type must be 0 or 1, as the other slot is found as 1 - type.
struct Decision {
    int code;
    pa before[2];
    pa after[2];
};

// The opponent plays record `type`, the target the other one.
Decision decide(Side ia, Side joueur, int attack1, int attack2, int type) {
    Decision d{};
    d.before[type] = fighter(ia, type);
    d.before[1 - type] = fighter(joueur, 1 - type);
    // The copy is made once both records are filled and before the call, so any difference between
    // the arrays was written by iaAction.
    std::copy(std::begin(d.before), std::end(d.before), std::begin(d.after));
    d.code = iaAction(attack1, attack2, d.after, type);
    return d;
}

// Empty when the decision wrote nothing but, perhaps, the opponent's bonus.
std::string strayWrites(const Decision& d, int type) {
    pa expected[2];
    std::copy(std::begin(d.before), std::end(d.before), std::begin(expected));
    // Any value of the opponent's bonus passes here; the table's bonusAfter and brokenRule judge
    // whether it is right. The target's bonus is not excused.
    expected[type].bonus = d.after[type].bonus;
    std::ostringstream out;
    for (int i = 0; i < 2; ++i) {
        // Comparing whole records works because the static_assert above rules out padding, whose
        // bytes could differ between equal records.
        if (std::memcmp(&expected[i], &d.after[i], sizeof(pa)) != 0)
            out << "record " << i << " ";
    }
    return out.str();
}

// attack1 holds back the strike and attack2 the throw. bonusAfter is given even in rows where the
// call should leave the bonus alone.
struct DecisionCase {
    const char* what;
    Side ia, joueur;
    int attack1, attack2;
    int code;
    int bonusAfter;  // the opponent's
};

// Zero means ready and anything else cooling. The sweep uses 7 where the table uses 1, so a check
// for exactly 1 would be caught there.
constexpr int kReady = 0;
constexpr int kCooling = 1;

// A code is a step, alone or multiplied by an attack: 2 up, 3 down, 5 left, 7 right, 0 for none,
// times 11 for a strike or 13 for a throw. In the first row the target is 10 pixels to the right,
// so the step away is left and the strike gives 5 * 11 = 55. With the strike cooling, the same
// positions give a throw, 5 * 13 = 65.
const DecisionCase kDecisionCases[] = {
    // The strike: one zone, within 24 pixels, stepping away from the target.
    {"strike, target 10 right", {200, 300, 0}, {210, 300, 0}, kReady, kReady, 55, 0},
    {"strike, target 24 right", {200, 300, 0}, {224, 300, 0}, kReady, kReady, 55, 0},
    {"strike, target 24 left", {224, 300, 0}, {200, 300, 0}, kReady, kReady, 77, 0},
    {"no strike, target 25 right", {200, 300, 0}, {225, 300, 0}, kReady, kCooling, 5, 0},
    {"strike, same x, target 20 below", {200, 300, 0}, {200, 320, 0}, kReady, kReady, 22, 0},
    {"strike, target 24 above", {200, 324, 0}, {200, 300, 0}, kReady, kReady, 33, 0},
    {"no strike, target 25 below", {200, 300, 0}, {200, 325, 0}, kReady, kCooling, 5, 0},
    {"strike, close on both axes", {200, 300, 0}, {210, 310, 0}, kReady, kReady, 55, 0},
    {"strike cooling: throw", {200, 300, 0}, {210, 300, 0}, kCooling, kReady, 65, 0},
    {"no strike across zones 9 and 10", {100, 300, 0}, {120, 300, 0}, kReady, kReady, 65, 0},
    // The throw: from anywhere, sideways first, stepping away from the target.
    {"throw, target 79 below", {300, 300, 0}, {500, 379, 0}, kCooling, kReady, 65, 0},
    {"no throw, target 80 below", {300, 300, 0}, {500, 380, 0}, kCooling, kReady, 5, 0},
    {"throw, target 79 above", {500, 379, 0}, {300, 300, 0}, kCooling, kReady, 91, 0},
    {"throw up, target 79 right", {300, 100, 0}, {379, 400, 0}, kCooling, kReady, 26, 0},
    {"throw down, target 79 left", {379, 400, 0}, {300, 100, 0}, kCooling, kReady, 39, 0},
    {"no throw, target 80 right", {300, 100, 0}, {380, 400, 0}, kCooling, kReady, 5, 0},
    {"throw down, target straight above", {200, 350, 0}, {200, 300, 0}, kCooling, kReady, 39, 0},
    {"one spot, all ready", {200, 300, 0}, {200, 300, 0}, kReady, kReady, 5, 0},
    {"one spot in the window", {380, 260, 0}, {380, 260, 0}, kReady, kReady, 7, 1},
    // The token run: down or up the side columns, out of the middle one.
    {"first tick at the spawn points", {0, 0, 0}, {1000, 1000, 0}, kReady, kReady, 3, 0},
    {"run from zone 2", {700, 100, 0}, {705, 473, 0}, kCooling, kCooling, 3, 0},
    {"run from zone 3", {50, 200, 0}, {705, 473, 0}, kCooling, kCooling, 3, 0},
    {"run from zone 5", {700, 200, 0}, {705, 473, 0}, kCooling, kCooling, 3, 0},
    {"run from zone 9", {50, 300, 0}, {705, 473, 0}, kCooling, kCooling, 2, 0},
    {"run from zone 11", {700, 300, 0}, {705, 473, 0}, kCooling, kCooling, 2, 0},
    {"run from zone 12", {50, 390, 0}, {705, 473, 0}, kCooling, kCooling, 2, 0},
    {"run from zone 14", {700, 390, 0}, {705, 473, 0}, kCooling, kCooling, 2, 0},
    {"run from zone 15", {50, 450, 0}, {705, 473, 0}, kCooling, kCooling, 2, 0},
    {"run from zone 17", {700, 450, 0}, {32, 41, 0}, kCooling, kCooling, 2, 0},
    {"run from zone 1 at 379", {379, 100, 0}, {705, 473, 0}, kCooling, kCooling, 5, 0},
    {"run from zone 1 at 380", {380, 100, 0}, {705, 473, 0}, kCooling, kCooling, 7, 0},
    {"run from zone 4 at 379", {379, 200, 0}, {705, 473, 0}, kCooling, kCooling, 5, 0},
    {"run from zone 13 at 380", {380, 390, 0}, {705, 473, 0}, kCooling, kCooling, 7, 0},
    {"run from zone 16 at 114", {114, 450, 0}, {705, 473, 0}, kCooling, kCooling, 5, 0},
    {"run from zone 16 at 620", {620, 450, 0}, {32, 41, 0}, kCooling, kCooling, 7, 0},
    {"run from zone 6", {50, 260, 0}, {705, 473, 0}, kCooling, kCooling, 7, 0},
    {"run from zone 8", {700, 260, 0}, {32, 41, 0}, kCooling, kCooling, 5, 0},
    // The token window, x 365..395 in zone 7; the walk turns at 390.
    {"window at 364", {364, 260, 0}, {705, 473, 0}, kCooling, kCooling, 7, 0},
    {"window at 365", {365, 260, 0}, {705, 473, 0}, kCooling, kCooling, 7, 1},
    {"window at 380", {380, 260, 0}, {705, 473, 0}, kCooling, kCooling, 7, 1},
    {"window at 389", {389, 260, 0}, {705, 473, 0}, kCooling, kCooling, 7, 1},
    {"window at 390", {390, 260, 0}, {705, 473, 0}, kCooling, kCooling, 5, 1},
    {"window at 395", {395, 260, 0}, {705, 473, 0}, kCooling, kCooling, 5, 1},
    {"window at 396", {396, 260, 0}, {705, 473, 0}, kCooling, kCooling, 5, 0},
    {"window top row of zone 7", {380, 249, 0}, {705, 473, 0}, kCooling, kCooling, 7, 1},
    {"window bottom row of zone 7", {380, 277, 0}, {705, 473, 0}, kCooling, kCooling, 7, 1},
    {"window, but zone 4", {380, 248, 0}, {705, 473, 0}, kCooling, kCooling, 7, 0},
    {"window, but zone 10", {380, 278, 0}, {705, 473, 0}, kCooling, kCooling, 7, 0},
    {"window, a strike first", {380, 260, 0}, {390, 260, 0}, kReady, kCooling, 55, 0},
    {"window, the target holds", {380, 260, 0}, {705, 473, 1}, kCooling, kCooling, 7, 0},
    {"window, already holding", {380, 260, 1}, {705, 473, 0}, kCooling, kCooling, 5, 1},
    // The chase, the target holding the token.
    {"chase left along the row", {500, 300, 0}, {100, 300, 1}, kCooling, kCooling, 5, 0},
    {"chase right along the row", {100, 300, 0}, {500, 300, 1}, kCooling, kCooling, 7, 0},
    {"chase down the side", {50, 100, 0}, {500, 450, 1}, kCooling, kCooling, 3, 0},
    {"chase up the side", {700, 450, 0}, {500, 100, 1}, kCooling, kCooling, 2, 0},
    {"chase, middle column at 379", {379, 100, 0}, {500, 450, 1}, kCooling, kCooling, 5, 0},
    {"chase, middle column at 380", {380, 100, 0}, {500, 450, 1}, kCooling, kCooling, 7, 0},
    {"chase, middle column same x", {380, 300, 0}, {380, 330, 1}, kCooling, kCooling, 7, 0},
    {"chase, one zone, target below", {50, 300, 0}, {50, 330, 1}, kCooling, kCooling, 2, 0},
    {"chase, one zone, target above", {50, 330, 0}, {50, 300, 1}, kCooling, kCooling, 3, 0},
    {"chase, one spot, odd row", {50, 300, 0}, {50, 300, 1}, kCooling, kCooling, 0, 0},
    {"chase, one spot, even row", {50, 100, 0}, {50, 100, 1}, kCooling, kCooling, 0, 0},
    // The flight, the opponent holding the token.
    {"flight, left against right", {50, 100, 1}, {700, 450, 0}, kCooling, kCooling, 0, 1},
    {"flight, right against left, above", {700, 100, 1}, {50, 450, 0}, kCooling, kCooling, 2, 1},
    {"flight, right against left, below", {700, 450, 1}, {50, 100, 0}, kCooling, kCooling, 3, 1},
    {"flight, left against right, level", {50, 300, 1}, {700, 300, 0}, kCooling, kCooling, 5, 1},
    {"flight, right column, row 0", {700, 100, 1}, {650, 450, 0}, kCooling, kCooling, 5, 1},
    {"flight, right column, row 2", {700, 260, 1}, {650, 100, 0}, kCooling, kCooling, 5, 1},
    {"flight, right column, below", {700, 300, 1}, {700, 100, 0}, kCooling, kCooling, 2, 1},
    {"flight, right column, above", {700, 300, 1}, {700, 450, 0}, kCooling, kCooling, 3, 1},
    {"flight, right column, one zone", {700, 300, 1}, {650, 300, 0}, kCooling, kCooling, 7, 1},
    {"flight right along the row", {500, 300, 1}, {100, 300, 0}, kCooling, kCooling, 7, 1},
    {"flight, left column, row 0", {50, 100, 1}, {60, 450, 0}, kCooling, kCooling, 5, 1},
    {"flight, left column, below", {50, 300, 1}, {50, 100, 0}, kCooling, kCooling, 2, 1},
    {"flight, left column, above", {50, 300, 1}, {50, 450, 0}, kCooling, kCooling, 3, 1},
    {"flight left along the row", {100, 300, 1}, {500, 300, 0}, kCooling, kCooling, 5, 1},
    {"flight up the side", {700, 100, 1}, {500, 450, 0}, kCooling, kCooling, 2, 1},
    {"flight down the side", {700, 450, 1}, {500, 100, 0}, kCooling, kCooling, 3, 1},
    {"flight, middle column at 379", {379, 100, 1}, {500, 450, 0}, kCooling, kCooling, 7, 1},
    {"flight, middle column at 380", {380, 100, 1}, {500, 450, 0}, kCooling, kCooling, 5, 1},
    {"flight, one zone, target below", {50, 300, 1}, {50, 330, 0}, kCooling, kCooling, 3, 1},
    {"flight, one zone, target above", {50, 330, 1}, {50, 300, 0}, kCooling, kCooling, 2, 1},
    {"flight, one spot, left even row", {50, 100, 1}, {50, 100, 0}, kCooling, kCooling, 5, 1},
    {"flight, one spot, right even row", {700, 100, 1}, {700, 100, 0}, kCooling, kCooling, 5, 1},
    {"flight, one spot, left odd row", {50, 300, 1}, {50, 300, 0}, kCooling, kCooling, 0, 1},
    {"flight, one spot, right odd row", {700, 300, 1}, {700, 300, 0}, kCooling, kCooling, 0, 1},
    // Both holding: the chase first, the flight when it has nothing.
    {"both hold, level", {500, 300, 1}, {100, 300, 1}, kCooling, kCooling, 5, 1},
    {"both hold, one spot, even row", {50, 100, 1}, {50, 100, 1}, kCooling, kCooling, 5, 1},
    {"both hold, one spot, odd row", {50, 300, 1}, {50, 300, 1}, kCooling, kCooling, 0, 1},
};

// Each case is played from both records: the opponent is whichever record
// `type` names, never simply record 0.
TEST(IaAction, DecidesEachRuleAndBoundary) {
    for (const DecisionCase& c : kDecisionCases) {
        for (int type = 0; type < 2; ++type) {
            SCOPED_TRACE(testing::Message() << c.what << ", opponent in record " << type);
            const Decision d = decide(c.ia, c.joueur, c.attack1, c.attack2, type);
            EXPECT_EQ(d.code, c.code);
            EXPECT_EQ(d.after[type].bonus, c.bonusAfter);
            EXPECT_EQ(strayWrites(d, type), "");
        }
    }
}

// Thirteen codes: standing still, four steps, and each step times 11 or times 13. The closed list
// also refuses two steps at once (2 * 5 = 10), an attack without a step (11) and both attacks
// together (5 * 11 * 13 = 715).
bool allowedCode(int code) {
    constexpr int kAllowed[] = {0, 2, 3, 5, 7, 22, 33, 55, 77, 26, 39, 65, 91};
    return std::find(std::begin(kAllowed), std::end(kAllowed), code) != std::end(kAllowed);
}

// Both ends count: x 365 and 395 are inside, 364 and 396 outside. The rows of zone 7 are written
// out, so the expected window does not move if getZone changes.
bool inTokenWindow(Side s) {
    return 365 <= s.x && s.x <= 395 && 249 <= s.y && s.y <= 277;
}

// Why one decision breaks the rules every decision keeps; empty if none.
std::string brokenRule(Side ia, Side joueur, int attack1, int attack2, int type) {
    Decision d = decide(ia, joueur, attack1, attack2, type);
    const int bonus = d.after[type].bonus;
    // Zero is divisible by everything, so without the first test standing still would count as
    // both a strike and a throw.
    const bool strikes = d.code != 0 && d.code % kCodeStrike == 0;
    const bool throws = d.code != 0 && d.code % kCodeThrow == 0;
    const bool nobodyHolds = ia.bonus == 0 && joueur.bonus == 0;
    if (!allowedCode(d.code))
        return "code " + std::to_string(d.code);
    if (strikes && attack1 != 0)
        return "strike while cooling";
    // The zones come from before, the positions the decision was made on. Which record is the
    // opponent does not matter, as the two zones only have to be equal.
    if (strikes && getZone(0, d.before) != getZone(1, d.before))
        return "strike across zones";
    if (throws && attack2 != 0)
        return "throw while cooling";
    if (const std::string stray = strayWrites(d, type); !stray.empty())
        return "wrote " + stray;
    // The bonus may stay as it was, or become 1 in the window when nobody holds the token. From 0
    // to 1 passes at (380, 260) but is reported at (364, 260), and so is an opponent that loses a
    // token it held.
    if (bonus != ia.bonus && !(nobodyHolds && bonus == 1 && inTokenWindow(ia))) {
        return "bonus " + std::to_string(ia.bonus) + " became " + std::to_string(bonus);
    }
    const bool walksOnly = !strikes && !throws;
    // The converse of the rule above: a free token in the window must be taken unless an attack
    // comes first. Code 0 counts as only walking, so standing still here is reported too.
    if (nobodyHolds && inTokenWindow(ia) && walksOnly) {
        if (bonus != 1)
            return "no token in the window";
        // The walk turns at 390, not at the window's middle: 389 still goes right, 390 already
        // goes left.
        if (d.code != (ia.x < 390 ? kCodeRight : kCodeLeft))
            return "wrong walk in the window";
    }
    return "";
}

// Grid lines on both sides of every zone, window and turning boundary, the
// spawn points and the clamp limits.
constexpr int kSweepX[] = {0,   32,  50,  113, 114, 200, 364, 365, 379,
                           380, 389, 390, 395, 396, 620, 621, 705, 1000};
constexpr int kSweepY[] = {0, 41, 149, 150, 248, 249, 260, 277, 278, 376, 377, 405, 406, 473, 1000};
// Target offsets on both sides of the strike and throw reaches.
constexpr int kSweepOffset[] = {-80, -79, -25, -24, -1, 0, 1, 24, 25, 79, 80};

// Calls visit with the opponent's x and y, then the target's. Each of the 18 * 15 = 270 opponent
// positions meets 270 grid targets and 11 * 11 = 121 near ones, so there are 270 * 391 = 105570
// calls. Some situations come up twice, which changes no result.
template <typename Visit>
void forEachSituation(Visit visit) {
    for (const int x : kSweepX) {
        for (const int y : kSweepY) {
            for (const int tx : kSweepX) {
                for (const int ty : kSweepY) visit(x, y, tx, ty);
            }
            // The grid alone does not put a target just inside and just outside each reach of
            // every position, so offsets are tried as well. They take targets from -80 to 1080,
            // which still fits the 16-bit coordinates.
            for (const int ox : kSweepOffset) {
                for (const int oy : kSweepOffset) visit(x, y, x + ox, y + oy);
            }
        }
    }
}

// Whatever the positions, holders and cooldowns: only the thirteen codes,
// attacks only when ready, and the bonus only ever taken by the opponent, from
// nobody, in the window (and always taken there when it only walks).
TEST(IaAction, KeepsItsCodesAndTheTokenRuleEverywhere) {
    int broken = 0;
    long decisions = 0;
    forEachSituation([&](int x, int y, int tx, int ty) {
        // Two bits, the low one for the opponent and the high one for the target: 1 is the
        // opponent holding, 2 the target, 3 both. cooling is split the same way, so 2 means strike
        // ready and throw cooling.
        for (int holders = 0; holders < 4; ++holders) {
            for (int cooling = 0; cooling < 4; ++cooling) {
                for (int type = 0; type < 2; ++type) {
                    const Side ia{x, y, holders & 1};
                    const Side joueur{tx, ty, holders >> 1};
                    const int attack1 = (cooling & 1) * 7;
                    const int attack2 = (cooling >> 1) * 7;
                    const std::string why = brokenRule(ia, joueur, attack1, attack2, type);
                    ++decisions;
                    // && keeps the counter from moving when no rule is broken. Five failures are
                    // printed and the rest only counted, so one wrong limit does not flood the
                    // output.
                    if (!why.empty() && ++broken <= 5) {
                        ADD_FAILURE()
                            << why << ": opponent (" << x << ", " << y << ") bonus " << ia.bonus
                            << ", target (" << tx << ", " << ty << ") bonus " << joueur.bonus
                            << ", cooldowns " << attack1 << "/" << attack2 << ", record " << type;
                    }
                }
            }
        }
    });
    // Each situation is tried with 4 holder states, 4 cooldown states and 2 records, so the total
    // is 105570 * 32 = 3378240.
    EXPECT_EQ(broken, 0) << "of " << decisions << " decisions";
}

}  // namespace
