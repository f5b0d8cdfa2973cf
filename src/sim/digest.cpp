#include "sim/digest.h"

namespace {

// Counts the initialisers an aggregate takes: one a member, one an element
// of an array member (and of a char array inside a record), so any field
// added anywhere, padding included, changes it. Never evaluated.
struct AnyField {
    template <typename T>
    operator T() const;
};

template <typename T, typename... Fields>
constexpr int fieldCount() {
    if constexpr (requires { T{Fields{}..., AnyField{}}; }) {
        return fieldCount<T, Fields..., AnyField>();
    } else {
        return static_cast<int>(sizeof...(Fields));
    }
}

// Every field of the match record is either in matchDigest() below or left
// out on purpose (see digest.h). A field added to `ma`, or to a record inside
// it, changes these counts and stops the build here. Then: if the step keeps
// the field from one tick to the next, add it to matchDigest() (replays and
// online play compare digests), raise kRulesVersion and record the regression
// replays again (tests/replay_test.cpp says how); if only the drawing or the
// sounds use it, leave it out. Either way, write the new counts here. The
// size catches a field whose type grew; it is checked where long is 8 bytes
// (the deck's count), the desktop builds: the browser's wasm32 lays the
// record out smaller.
static_assert(fieldCount<ma>() == 143 && fieldCount<pa>() == 13 && fieldCount<ob>() == 3 &&
                  fieldCount<it>() == 5 && fieldCount<Box>() == 4 && fieldCount<QuizDeck>() == 3 &&
                  fieldCount<Question>() == 76,
              "a field was added to the match record: see the comment above");
static_assert(sizeof(long) != 8 || sizeof(ma) == 3008,
              "a field of the match record changed its type: see the comment above");

// FNV-1a, 64 bits, over each field as a 32-bit little-endian number.
struct Digest {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    void add(int value) {
        auto v = static_cast<std::uint32_t>(value);
        for (int b = 0; b < 4; ++b) {
            h ^= v & 0xFFu;
            h *= 0x100000001b3ULL;
            v >>= 8;
        }
    }
    void add(const Box& r) {
        add(r.x);
        add(r.y);
        add(r.w);
        add(r.h);
    }
    // A fighter's controls as six flags, up, down, left, right, strike and
    // throw: 0 held, 1 released.
    void addControls(std::uint8_t buttons) {
        for (int b = 0; b < 6; ++b) {
            add((buttons >> b & 1) != 0 ? 0 : 1);
        }
    }
    void add(const int* values, int n) {
        for (int k = 0; k < n; ++k) {
            add(values[k]);
        }
    }
};

void addPlayer(Digest* d, const pa& p) {
    d->add(p.dir);
    d->add(p.sour);
    d->add(p.pv);
    d->add(p.vig);
    d->add(p.score);
    d->add(p.bonus);
    d->add(p.orix);
    d->add(p.oriy);
    d->add(p.tmpA1);
    d->add(p.tmpA2);
    d->add(p.type);
    d->add(p.posMov);
    d->add(p.posSrc);
}

void addItem(Digest* d, const it& slot) {
    d->add(slot.dir);
    d->add(slot.sour);
    d->add(slot.type);
    d->add(slot.direc);
    d->add(slot.user);
}

}  // namespace

std::uint64_t matchDigest(const ma* m) {
    Digest d;
    for (const pa& p : m->playeurS) {
        addPlayer(&d, p);
    }
    for (const it& slot : m->itemS) {
        addItem(&d, slot);
    }
    d.add(m->objNbr);
    for (int k = 0; k < m->objNbr && k < kObjetMax; ++k) {
        d.add(m->objetS[k].dir);
        d.add(m->objetS[k].sour);
        d.add(m->objetS[k].type);
    }
    d.add(m->testcol, 4);
    d.add(m->timeS, 2);
    d.add(m->ordrD, 2);
    d.add(m->nbplayeur);
    d.add(m->ia);
    d.add(m->cmdType);
    d.add(m->iaMove);
    d.add(m->cooldown1);
    d.add(m->cooldown2);
    d.addControls(m->controls[1]);
    d.addControls(m->controls[0]);
    d.add(static_cast<int>(m->phase));
    d.add(m->phaseTicks);
    d.add(m->secondTicks);
    d.add(m->lastButtons[0]);
    d.add(m->lastButtons[1]);
    d.add(m->deck.asked);
    for (int k = 0; k < kQuizzesPerMatch; ++k) {
        d.add(m->questionHeld[k]);
        d.add(m->questions[k].goodrep);
    }
    d.add(m->quiz);
    d.add(m->answers, 2);
    return d.h;
}
