// The game's sound effects, each a fraction of a second of the same chip
// voices as the music: square and triangle waves, pitch glides and noise,
// shaped by short envelopes. Every effect starts at once (the game plays it
// on the tick of its event) and ends at zero, so it never clicks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "art.h"
#include "wav.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kAttack = 0.002;  // seconds: fast, but not a click
constexpr double kTail = 0.006;    // seconds of fade to silence at the end

using Samples = std::vector<float>;

int samplesFor(double seconds) {
    return static_cast<int>(std::lround(seconds * kSoundRate));
}

// The chip's noise: a 15-bit shift register, one bit a sample (or held for
// `hold` samples, which darkens it).
struct Noise {
    std::uint32_t lfsr = 0x7FFF;
    int hold = 1;
    int count = 0;
    double value = 1;
    double next() {
        if (count++ % hold == 0) {
            const std::uint32_t bit = (lfsr ^ (lfsr >> 1)) & 1u;
            lfsr = (lfsr >> 1) | (bit << 14);
            value = (lfsr & 1u) != 0 ? 1.0 : -1.0;
        }
        return value;
    }
};

enum Wave { kSquare, kTriangle, kSine };

double waveAt(Wave w, double phase, double duty) {
    switch (w) {
        case kSquare:
            return phase < duty ? 1.0 : -1.0;
        case kTriangle:
            return std::round((4.0 * std::abs(phase - 0.5) - 1.0) * 7.5) / 7.5;
        case kSine:
            return std::sin(2 * kPi * phase);
    }
    return 0;
}

// A tone gliding from `from` to `to` Hz (exponentially), starting `at`
// seconds in, decaying with time constant `decay`, added into `out`.
struct Tone {
    Wave wave;
    double duty;
    double from, to;
    double at, length;
    double gain;
    double decay;        // seconds; 0 holds the level
    double vibrato = 0;  // depth, as a fraction of the pitch
};

void addTone(Samples& out, const Tone& t) {
    const int start = samplesFor(t.at);
    const int n = samplesFor(t.length);
    double phase = 0;
    for (int i = 0; i < n && start + i < static_cast<int>(out.size()); ++i) {
        const double s = static_cast<double>(i) / kSoundRate;
        double f = t.from * std::pow(t.to / t.from, s / t.length);
        f *= 1.0 + t.vibrato * std::sin(2 * kPi * 6.0 * s);
        phase += f / kSoundRate;
        phase -= std::floor(phase);
        double env = std::min(1.0, s / kAttack);
        if (t.decay > 0) {
            env *= std::exp(-s / t.decay);
        }
        env *= std::min(1.0, (t.length - s) / kTail);
        out[static_cast<std::size_t>(start + i)] +=
            static_cast<float>(waveAt(t.wave, phase, t.duty) * env * t.gain);
    }
}

// Noise through a one-pole low-pass whose corner runs from `from` to `to` Hz.
struct Hiss {
    double from, to;
    double at, length;
    double gain;
    double decay;  // seconds; 0 holds the level
    int hold = 1;
    double swell = 0;  // seconds to rise to full level instead of the attack
};

void addHiss(Samples& out, const Hiss& h) {
    const int start = samplesFor(h.at);
    const int n = samplesFor(h.length);
    Noise noise;
    noise.hold = h.hold;
    double low = 0;
    for (int i = 0; i < n && start + i < static_cast<int>(out.size()); ++i) {
        const double s = static_cast<double>(i) / kSoundRate;
        const double corner = h.from + (h.to - h.from) * s / h.length;
        low += (1.0 - std::exp(-2 * kPi * corner / kSoundRate)) * (noise.next() - low);
        double env = std::min(1.0, s / std::max(kAttack, h.swell));
        if (h.decay > 0) {
            env *= std::exp(-s / h.decay);
        }
        env *= std::min(1.0, (h.length - s) / kTail);
        out[static_cast<std::size_t>(start + i)] += static_cast<float>(low * env * h.gain);
    }
}

double noteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A short chip note: a square with a softer square an octave below.
void addNote(Samples& out, int midi, double at, double length, double gain, double decay) {
    const double f = noteHz(midi);
    addTone(out, Tone{kSquare, 0.25, f, f, at, length, gain, decay});
    addTone(out, Tone{kTriangle, 0.5, f / 2, f / 2, at, length, gain * 0.8, decay});
}

Samples silence(double seconds) {
    return Samples(static_cast<std::size_t>(samplesFor(seconds)), 0.0f);
}

// A swing through the air: a breath of noise that brightens and fades.
Samples strike() {
    Samples s = silence(0.13);
    addHiss(s, Hiss{600, 3500, 0, 0.13, 1.0, 0.05, 1, 0.03});
    return s;
}

// A blow landing on a fighter: a falling thump under a short crack.
Samples hit() {
    Samples s = silence(0.16);
    addTone(s, Tone{kSine, 0.5, 260, 60, 0, 0.16, 1.0, 0.06});
    addTone(s, Tone{kSquare, 0.5, 140, 70, 0, 0.07, 0.35, 0.03});
    addHiss(s, Hiss{5000, 2000, 0, 0.05, 0.5, 0.012});
    return s;
}

// A bolt leaving the hand: a quick rising chirp.
Samples throwing() {
    Samples s = silence(0.15);
    addTone(s, Tone{kSquare, 0.25, 280, 1100, 0, 0.15, 0.6, 0.08});
    addHiss(s, Hiss{1500, 4000, 0, 0.1, 0.25, 0.04});
    return s;
}

// A bolt striking home: a crunchy burst with a low buzz under it.
Samples impact() {
    Samples s = silence(0.22);
    addHiss(s, Hiss{3000, 600, 0, 0.22, 1.0, 0.06, 2});
    addTone(s, Tone{kSquare, 0.5, 180, 55, 0, 0.2, 0.5, 0.07});
    return s;
}

// The token taken: the bright two-note chime of a coin.
Samples token() {
    Samples s = silence(0.32);
    addTone(s, Tone{kSquare, 0.5, noteHz(83), noteHz(83), 0, 0.07, 0.5, 0});
    addTone(s, Tone{kSquare, 0.5, noteHz(88), noteHz(88), 0.07, 0.25, 0.5, 0.09});
    return s;
}

// A fighter going down: a long wobbling fall and a last thud.
Samples death() {
    Samples s = silence(0.75);
    addTone(s, Tone{kSquare, 0.5, 660, 90, 0, 0.62, 0.6, 0.35, 0.04});
    addTone(s, Tone{kTriangle, 0.5, 330, 45, 0, 0.62, 0.5, 0.35, 0.04});
    addTone(s, Tone{kSine, 0.5, 120, 40, 0.58, 0.17, 0.9, 0.06});
    addHiss(s, Hiss{1200, 300, 0.58, 0.17, 0.4, 0.05, 2});
    return s;
}

// The question coming up: a rising arpeggio in C, the last note held.
Samples quizOpen() {
    Samples s = silence(0.55);
    const int notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    for (int k = 0; k < 4; ++k) {
        const bool last = k == 3;
        addNote(s, notes[k], 0.07 * k, last ? 0.34 : 0.07, 0.45, last ? 0.15 : 0);
    }
    return s;
}

// One of the last three seconds: a dry wooden tick.
Samples quizTick() {
    Samples s = silence(0.07);
    addTone(s, Tone{kSine, 0.5, 1500, 1150, 0, 0.07, 1.0, 0.015});
    addTone(s, Tone{kSquare, 0.5, 750, 750, 0, 0.02, 0.25, 0.006});
    return s;
}

// A right answer: two notes stepping up a fourth, bright and short.
Samples rightAnswer() {
    Samples s = silence(0.4);
    addNote(s, 76, 0, 0.1, 0.5, 0);       // E5
    addNote(s, 81, 0.1, 0.3, 0.5, 0.12);  // A5
    return s;
}

// A wrong answer: two low buzzing notes sliding down.
Samples wrongAnswer() {
    Samples s = silence(0.45);
    addTone(s, Tone{kSquare, 0.5, 233, 220, 0, 0.16, 0.45, 0});
    addTone(s, Tone{kSquare, 0.5, 175, 150, 0.18, 0.27, 0.45, 0.15});
    addTone(s, Tone{kSquare, 0.5, 178, 152, 0.18, 0.27, 0.3, 0.15});  // a detuned twin
    return s;
}

// The end of the match: three quick notes and a held chord, in C.
Samples fanfare() {
    Samples s = silence(1.45);
    const int lead[] = {67, 72, 76};  // G4 C5 E5
    for (int k = 0; k < 3; ++k) {
        addNote(s, lead[k], 0.11 * k, 0.1, 0.4, 0);
    }
    addNote(s, 79, 0.33, 0.16, 0.4, 0);  // G5
    addNote(s, 76, 0.5, 0.1, 0.4, 0);    // E5
    const double f = noteHz(84);         // C6, held with vibrato over a C major chord
    addTone(s, Tone{kSquare, 0.25, f, f, 0.62, 0.83, 0.45, 0.45, 0.006});
    for (const int midi : {60, 64, 67}) {
        const double g = noteHz(midi);
        addTone(s, Tone{kTriangle, 0.5, g, g, 0.62, 0.83, 0.3, 0.45});
    }
    addTone(s, Tone{kTriangle, 0.5, noteHz(48), noteHz(48), 0.62, 0.83, 0.4, 0.45});
    return s;
}

// A menu button pressed: a short high blip.
Samples click() {
    Samples s = silence(0.045);
    addTone(s, Tone{kSquare, 0.5, 1200, 1200, 0, 0.02, 0.6, 0.01});
    addTone(s, Tone{kSquare, 0.5, 1800, 1800, 0.02, 0.025, 0.45, 0.01});
    return s;
}

// Each file with its level: blows and chimes stand out of the music, the
// menu click and the countdown ticks stay discreet.
struct EffectFile {
    const char* name;
    Samples (*make)();
    double peak;
};

const EffectFile kEffects[] = {
    {"strike.wav", strike, 0.55},    {"hit.wav", hit, 0.8},         {"throw.wav", throwing, 0.55},
    {"impact.wav", impact, 0.8},     {"token.wav", token, 0.55},    {"death.wav", death, 0.8},
    {"quiz.wav", quizOpen, 0.6},     {"tick.wav", quizTick, 0.5},   {"right.wav", rightAnswer, 0.6},
    {"wrong.wav", wrongAnswer, 0.6}, {"fanfare.wav", fanfare, 0.7}, {"click.wav", click, 0.4},
};

}  // namespace

bool writeEffects(const std::string& dir) {
    bool ok = true;
    for (const EffectFile& e : kEffects) {
        ok = saveWav(dir + "/" + e.name, e.make(), e.peak) && ok;
    }
    return ok;
}
