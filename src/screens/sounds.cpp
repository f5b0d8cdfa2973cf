/*
 * Turns the sound bits a match step left in m->sons into audio effects, through one table pairing
 * each bit with its effect.
 */
#include "screens/sounds.h"

#include "platform/audio.h"

namespace {

constexpr struct {
    SoundEvent event;
    Effect effect;
} kMatchSounds[] = {
    {kSoundStrike, Effect::kStrike},     {kSoundHit, Effect::kHit},
    {kSoundThrow, Effect::kThrow},       {kSoundImpact, Effect::kImpact},
    {kSoundToken, Effect::kToken},       {kSoundDeath, Effect::kDeath},
    {kSoundQuizOpen, Effect::kQuizOpen}, {kSoundQuizTick, Effect::kQuizTick},
    {kSoundRight, Effect::kRight},       {kSoundWrong, Effect::kWrong},
    {kSoundFanfare, Effect::kFanfare},
};

}  // namespace

void playMatchSounds(const ma* m) {
    for (const auto& sound : kMatchSounds) {
        // Bits are tested independently: with kSoundStrike and kSoundHit both set, both effects
        // play, in table order.
        if ((m->sons & sound.event) != 0) {
            playEffect(sound.effect);
        }
    }
}
