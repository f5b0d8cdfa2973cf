// The match's sounds: each rule marks its event on the tick it happens, and
// the loop turns the marks into effects once and clears them.

#include <vector>

#include "match_support.h"
#include "platform/audio.h"
#include "screens/sounds.h"
#include "sim/step.h"
#include "sim/update.h"
#include "support.h"

namespace {

// The marks of one tick of the rules.
unsigned tickSounds(ma* m) {
    m->sons = 0;
    matchUpdate(m);
    return m->sons;
}

TEST(MatchSounds, EachEventMarksItsTick) {
    struct Case {
        const char* what;
        void (*setUp)(ma* m);
        unsigned want;
    };
    const Case cases[] = {
        {"a strike into the air",
         [](ma* m) {
             m->playeurS[0].vig = 40;
             hold(m, 0, kButtonStrike);
         },
         kSoundStrike},
        {"a strike too weak to swing",
         [](ma* m) {
             m->playeurS[0].vig = 20;
             hold(m, 0, kButtonStrike);
         },
         0},
        {"a strike that lands",
         [](ma* m) {
             m->playeurS[1].dir.x = 330;
             m->playeurS[1].dir.y = 250;
             m->playeurS[1].vig = 40;
             hold(m, 1, kButtonStrike);
         },
         kSoundStrike | kSoundHit},
        {"a throw",
         [](ma* m) {
             m->playeurS[1].vig = 40;
             hold(m, 1, kButtonThrow);
         },
         kSoundThrow},
        {"a bolt hitting home",
         [](ma* m) {
             m->itemS[0] = it{{300, 320, 0, 0}, {0, 0, 64, 64}, 0, 0, 1};
         },
         kSoundImpact},
        {"the token picked up",
         [](ma* m) {
             m->itemS[0] = it{{300, 300, 0, 0}, {128, 0, 64, 64}, 2, 0, -1};
         },
         kSoundToken},
        {"a death", [](ma* m) { m->playeurS[1].pv = 0; }, kSoundDeath},
        {"a bolt that kills",
         [](ma* m) {
             m->playeurS[0].pv = 10;
             m->itemS[0] = it{{300, 320, 0, 0}, {0, 0, 64, 64}, 0, 0, 1};
         },
         kSoundImpact | kSoundDeath},
        {"walking about", [](ma* m) { hold(m, 1, kButtonLeft); }, 0},
    };
    for (const Case& c : cases) {
        ma m = arenaWith(300, 250, 600, 450);
        c.setUp(&m);
        EXPECT_EQ(tickSounds(&m), c.want) << c.what;
    }
}

// A held strike swings again only when its cooldown allows: a mark on the
// ticks it swings, none between.
TEST(MatchSounds, HeldStrikeSwingsOnItsTicksOnly) {
    ma m = arenaWith(300, 250, 600, 450);
    hold(&m, 0, kButtonStrike);
    std::vector<int> swings;
    for (int t = 0; t < 60; ++t) {
        m.playeurS[0].vig = 40;
        if ((tickSounds(&m) & kSoundStrike) != 0) {
            swings.push_back(t);
        }
    }
    EXPECT_EQ(swings, (std::vector<int>{0, 20, 40}));
}

std::vector<Effect> played;

// The screen plays every mark of the last step, in the effects' order; the
// next step starts with none, so nothing is heard twice.
TEST(MatchSounds, EachMarkOfAStepIsPlayedOnce) {
    played.clear();
    audioListen([](Effect e) { played.push_back(e); });
    ma m = arenaWith(300, 250, 600, 450);
    m.sons = kSoundStrike | kSoundHit | kSoundThrow | kSoundImpact | kSoundToken | kSoundDeath |
             kSoundQuizOpen | kSoundQuizTick | kSoundRight | kSoundWrong | kSoundFanfare;
    playMatchSounds(&m);
    matchStep(&m, TickInput{});
    EXPECT_EQ(m.sons, 0u);
    playMatchSounds(&m);
    audioListen(nullptr);
    EXPECT_EQ(played, (std::vector<Effect>{Effect::kStrike, Effect::kHit, Effect::kThrow,
                                           Effect::kImpact, Effect::kToken, Effect::kDeath,
                                           Effect::kQuizOpen, Effect::kQuizTick, Effect::kRight,
                                           Effect::kWrong, Effect::kFanfare}));
}

}  // namespace
