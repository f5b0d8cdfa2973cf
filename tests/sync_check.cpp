/*
 * Plays one list of inputs twice, straight and with a rollback at each tick, and compares digests
 * to find state that a restored copy does not carry. syncStart and randomTicks supply a match and
 * inputs where no recording is used.
 */
#include "sync_check.h"

#include <cstdio>

#include "sim/digest.h"
#include "sim/level.h"
#include "sim/step.h"

namespace {
constexpr int kRollback = 7;
}  // namespace

long firstRollbackMismatch(const ma& start, const std::vector<TickInput>& inputs) {
    std::vector<std::uint64_t> straight;
    straight.reserve(inputs.size());
    static ma m;
    m = start;
    for (const TickInput& in : inputs) {
        matchStep(&m, in);
        straight.push_back(matchDigest(&m));
    }
    // One slot more than the rollback depth: at tick 10 the state goes in slot 2 and tick 3's
    // comes from slot 3. With 7 slots, the save would overwrite the state about to be restored.
    static ma saved[kRollback + 1];
    m = start;
    for (std::size_t t = 0; t < inputs.size(); ++t) {
        saved[t % (kRollback + 1)] = m;  // the state before tick t
        if (t >= kRollback) {
            m = saved[(t - kRollback) % (kRollback + 1)];
            for (std::size_t k = t - kRollback; k < t; ++k) {
                matchStep(&m, inputs[k]);
                if (matchDigest(&m) != straight[k]) {
                    return static_cast<long>(k);
                }
            }
        }
        matchStep(&m, inputs[t]);
        if (matchDigest(&m) != straight[t]) {
            return static_cast<long>(t);
        }
    }
    return -1;
}

ma syncStart(int nbplay) {
    ma m;
    initMatch(&m, nbplay);
    for (const int cell : {13, 14, 15, 40, 41, 52}) {
        placeLevelRecord(&m, 1, cell);
    }
    placeLevelRecord(&m, kTokenType, 27);
    for (int k = 0; k < kQuizzesPerMatch; ++k) {
        std::snprintf(m.questions[k].str, sizeof m.questions[k].str, "question %d", k);
        m.questions[k].goodrep = 1 + k % 2;
        m.questionHeld[k] = 1;
    }
    return m;
}

std::vector<TickInput> randomTicks(std::uint64_t seed, int ticks) {
    // The added 1 gives seed 0 a nonzero start; a xorshift at 0 would stay there.
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ULL + 1;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    std::vector<TickInput> out;
    // Buttons carry over from tick to tick, so a flipped bit stays pressed until it is flipped
    // again.
    TickInput held{};
    for (int t = 0; t < ticks; ++t) {
        for (std::uint8_t& buttons : held.buttons) {
            if (next() % 12 == 0) {
                // Pause rarely, fight often.
                const unsigned bit = next() % 100 == 0 ? 6 + next() % 2 : next() % 6;
                buttons ^= static_cast<std::uint8_t>(1u << bit);
            }
        }
        out.push_back(held);
    }
    return out;
}
