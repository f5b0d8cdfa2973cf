// The game's music: a two-minute chiptune loop in A minor at 112 beats a
// minute, written here as themes and chord charts and played by four simple
// voices (a square-wave lead with its echo, a soft square pad, a triangle bass
// and a square arpeggio) over noise drums. 16-bit mono PCM at 22050 Hz.
//
// The game plays it round and round, so it is rendered as a circle: whatever
// rings past the last sample (note tails, the echo, the filter's memory) is
// folded back onto the first ones, and nothing fades, so the last sample runs
// into the first without a gap or a click.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "art.h"
#include "wav.h"

namespace {

constexpr int kRate = kSoundRate;
constexpr double kBpm = 112;
constexpr double kStep = kRate * 60.0 / (kBpm * 4);  // one sixteenth, in samples

// Themes: eight bars each, "NOTE:sixteenths" tokens, R for a rest.
const char* const kThemeA =
    "E5:4 A5:4 G5:2 E5:2 C5:4  D5:2 C5:2 A4:4 C5:4 F5:4  E5:6 D5:2 C5:4 G4:4  B4:4 D5:4 G5:6 R:2 "
    "E5:4 A5:4 B5:2 C6:2 B5:2 A5:2  A5:4 F5:4 C5:4 F5:4  E5:4 G5:4 E5:2 D5:2 C5:4  D5:8 B4:4 R:4";
const char* const kThemeA2 =
    "E5:4 A5:4 G5:2 E5:2 C5:4  D5:2 C5:2 A4:4 C5:4 F5:4  E5:6 D5:2 C5:4 G4:4  B4:4 D5:4 G5:6 R:2 "
    "E5:4 A5:4 B5:2 C6:2 B5:2 A5:2  A5:4 F5:4 C5:4 F5:4  G5:4 E5:4 C5:4 E5:4  D5:6 B4:2 A4:8";
const char* const kThemeB =
    "A4:2 C5:2 F5:4 E5:2 F5:2 A5:4  G5:6 F5:2 D5:4 B4:4  E5:2 G5:2 B5:4 A5:2 G5:2 E5:4  A5:8 R:4 "
    "E5:2 G5:2 F5:4 E5:2 D5:2 A5:4 D5:4  B4:2 D5:2 G5:4 F5:2 E5:2 D5:4  E5:4 C5:4 G5:4 E5:4  "
    "G#5:8 B5:4 E5:4";
const char* const kThemeC =
    "G5:8 E5:4 C5:4  D5:8 B4:4 G4:4  C5:4 E5:4 A5:8  G5:4 F5:4 C5:8  E5:6 F5:2 G5:8  "
    "B5:4 A5:4 G5:8  A5:4 G5:4 E5:4 C5:4  D5:8 F5:4 G5:4";
const char* const kThemeD =
    "D5:3 F5:3 A5:2 G5:3 F5:3 E5:2  D5:3 F5:3 A#5:2 A5:4 F5:4  E5:3 G5:3 C6:2 A#5:3 A5:3 G5:2  "
    "A5:8 C#5:4 E5:4  F5:3 A5:3 D6:2 C6:3 A5:3 F5:2  G5:3 F5:3 D5:2 F5:4 A#5:4  "
    "A5:2 G5:2 E5:4 C5:4 E5:4  C#5:4 E5:4 A5:8";
const char* const kSilence = "R:16 R:16 R:16 R:16 R:16 R:16 R:16 R:16";

// Chord charts, one chord a bar.
const char* const kChordsA = "Am F C G Am F C G";
const char* const kChordsB = "F G Em Am Dm G C E";
const char* const kChordsC = "C G Am F C G Am G";
const char* const kChordsD = "Dm A# C A Dm A# C A";

enum Drums { kNoDrums, kRock, kHalf, kDrive };
enum Bass { kNoBass, kEighths, kRoots, kOctaves };

struct Section {
    const char* theme;
    const char* chords;
    int transpose;  // semitones
    int leadOctave;
    Drums drums;
    Bass bass;
    bool arp;
    bool pad;
    int lead;  // which lead voice: 0 thin square, 1 full square, 2 triangle
};

// The loop, eight bars a row: 56 bars, two minutes. It opens on the
// accompaniment alone, the way the last row's closing A minor hands over to it.
const Section kSong[] = {
    {kSilence, kChordsA, 0, 0, kHalf, kEighths, true, true, 0},
    {kThemeA, kChordsA, 0, 0, kRock, kEighths, true, false, 0},
    {kThemeA2, kChordsA, 0, 0, kRock, kEighths, true, true, 1},
    {kThemeB, kChordsB, 0, 0, kRock, kOctaves, true, true, 1},
    {kThemeC, kChordsC, 0, 0, kHalf, kRoots, true, true, 2},  // bridge
    {kThemeD, kChordsD, 0, 0, kDrive, kOctaves, true, false, 0},
    {kThemeA2, kChordsA, 0, 0, kDrive, kEighths, true, true, 0},
};
constexpr int kBars = 8 * static_cast<int>(sizeof(kSong) / sizeof(kSong[0]));

struct Note {
    int step;  // start, in sixteenths from the top of the piece
    int len;   // in sixteenths
    int midi;
};

enum Wave { kSquare, kTriangle };

struct Voice {
    Wave wave;
    double duty;
    double gain;
    bool vibrato;
    std::vector<Note> notes;
};

enum Hit { kKick, kSnare, kHat };

struct Drum {
    int step;
    Hit hit;
    double gain;
};

int noteNumber(const std::string& name) {
    static const int offsets[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int n = offsets[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++n;
        ++i;
    }
    return n + 12 * (name[i] - '0' + 1);
}

// Root and minor-ness of a chord symbol such as "Am", "A#" or "E".
struct Chord {
    int root;  // midi number in the octave from C3
    bool minor;
};

Chord chordOf(const std::string& sym) {
    std::string name = sym.substr(0, 1);
    std::size_t i = 1;
    if (i < sym.size() && sym[i] == '#') {
        name += '#';
        ++i;
    }
    return Chord{noteNumber(name + "3"), i < sym.size() && sym[i] == 'm'};
}

std::vector<std::string> words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) {
        out.push_back(w);
    }
    return out;
}

struct Score {
    Voice leads[3] = {{kSquare, 0.25, 0.19, true, {}},
                      {kSquare, 0.5, 0.15, true, {}},
                      {kTriangle, 0.5, 0.34, true, {}}};
    Voice pad{kSquare, 0.125, 0.045, false, {}};
    Voice bass{kTriangle, 0.5, 0.34, false, {}};
    Voice arp{kSquare, 0.5, 0.045, false, {}};
    std::vector<Drum> drums;
};

void addDrums(Score& s, int bar, Drums style) {
    const int base = bar * 16;
    auto hit = [&](int step, Hit h, double g) { s.drums.push_back(Drum{base + step, h, g}); };
    switch (style) {
        case kRock:
            for (const int k : {0, 6, 8}) {
                hit(k, kKick, 1.0);
            }
            hit(4, kSnare, 1.0);
            hit(12, kSnare, 1.0);
            for (int k = 0; k < 16; k += 2) {
                hit(k, kHat, k % 4 == 0 ? 1.0 : 0.6);
            }
            break;
        case kHalf:
            hit(0, kKick, 0.9);
            hit(10, kKick, 0.6);
            hit(8, kSnare, 0.8);
            for (int k = 0; k < 16; k += 4) {
                hit(k, kHat, 0.7);
            }
            break;
        case kDrive:
            for (const int k : {0, 3, 8, 11}) {
                hit(k, kKick, 1.0);
            }
            hit(4, kSnare, 1.0);
            hit(12, kSnare, 1.0);
            if (bar % 8 == 7) {
                hit(14, kSnare, 0.7);
                hit(15, kSnare, 0.8);
            }
            for (int k = 0; k < 16; ++k) {
                hit(k, kHat, k % 2 == 0 ? 0.8 : 0.4);
            }
            break;
        case kNoDrums:
            break;
    }
}

void addAccompaniment(Score& s, int bar, const Chord& c, const Section& sec) {
    const int base = bar * 16;
    const int third = c.minor ? 3 : 4;
    const int root = c.root + sec.transpose;
    switch (sec.bass) {
        case kEighths:
            for (int k = 0; k < 16; k += 2) {
                s.bass.notes.push_back(Note{base + k, 2, root - 12 + (k == 6 || k == 14 ? 7 : 0)});
            }
            break;
        case kRoots:
            s.bass.notes.push_back(Note{base, 8, root - 12});
            s.bass.notes.push_back(Note{base + 8, 8, root - 5});
            break;
        case kOctaves:
            for (int k = 0; k < 16; k += 2) {
                s.bass.notes.push_back(Note{base + k, 2, root - 12 + ((k / 2) % 2) * 12});
            }
            break;
        case kNoBass:
            break;
    }
    if (sec.arp) {
        const int shape[8] = {0, third, 7, 12, 7, third, 0, third};
        for (int k = 0; k < 16; ++k) {
            s.arp.notes.push_back(Note{base + k, 1, root + 12 + shape[k % 8]});
        }
    }
    if (sec.pad) {
        s.pad.notes.push_back(Note{base, 16, root + 12 + third});
        s.pad.notes.push_back(Note{base, 16, root + 12 + 7});
    }
}

// Sixteenths in a theme; every theme fills exactly eight bars.
int themeLength(const char* theme) {
    int total = 0;
    for (const std::string& tok : words(theme)) {
        total += std::stoi(tok.substr(tok.find(':') + 1));
    }
    return total;
}

Score compose() {
    Score s;
    int bar = 0;
    for (const Section& sec : kSong) {
        const std::vector<std::string> chords = words(sec.chords);
        for (int k = 0; k < 8; ++k) {
            addAccompaniment(s, bar + k, chordOf(chords[static_cast<std::size_t>(k)]), sec);
            addDrums(s, bar + k, sec.drums);
        }
        int step = bar * 16;
        Voice& lead = s.leads[sec.lead];
        for (const std::string& tok : words(sec.theme)) {
            const std::size_t colon = tok.find(':');
            const int len = std::stoi(tok.substr(colon + 1));
            const std::string name = tok.substr(0, colon);
            if (name != "R") {
                lead.notes.push_back(
                    Note{step, len, noteNumber(name) + sec.transpose + 12 * sec.leadOctave});
            }
            step += len;
        }
        bar += 8;
    }
    return s;
}

// Sample i of the loop, counted round the circle.
float& at(std::vector<float>& loop, int i) {
    return loop[static_cast<std::size_t>(i) % loop.size()];
}

double frequency(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

void renderVoice(std::vector<float>& out, const Voice& v) {
    for (const Note& n : v.notes) {
        const int start = static_cast<int>(n.step * kStep);
        const int held = static_cast<int>(n.len * kStep * 0.92);
        const int release = static_cast<int>(kRate * 0.04);
        const double f = frequency(n.midi);
        double phase = 0;
        double decay = 1.0;
        const double decayStep = std::exp(-1.0 / (0.09 * kRate));
        for (int i = 0; i < held + release; ++i) {
            const double t = static_cast<double>(i) / kRate;
            // Envelope: quick attack, decay to a sustain, release after the note.
            double env = std::min(1.0, t / 0.006);
            env *= 0.62 + 0.38 * decay;
            decay *= decayStep;
            if (i >= held) {
                env *= 1.0 - static_cast<double>(i - held) / release;
            }
            double fm = f;
            if (v.vibrato && t > 0.18) {
                // A quarter of a semitone either way, five and a half times a second.
                fm *= 1.0 + 0.0145 * std::sin((t - 0.18) * 2 * std::numbers::pi * 5.5);
            }
            phase += fm / kRate;
            phase -= std::floor(phase);
            double sample;
            if (v.wave == kSquare) {
                sample = phase < v.duty ? 1.0 : -1.0;
            } else {
                // A 16-step triangle, as the old sound chips made it.
                const double tri = 4.0 * std::abs(phase - 0.5) - 1.0;
                sample = std::round(tri * 7.5) / 7.5;
            }
            at(out, start + i) += static_cast<float>(sample * env * v.gain);
        }
    }
}

void renderDrums(std::vector<float>& out, const std::vector<Drum>& drums) {
    std::uint32_t lfsr = 0x7FFF;
    auto noise = [&lfsr]() {
        const std::uint32_t bit = (lfsr ^ (lfsr >> 1)) & 1u;
        lfsr = (lfsr >> 1) | (bit << 14);
        return (lfsr & 1u) != 0 ? 1.0 : -1.0;
    };
    for (const Drum& d : drums) {
        const int start = static_cast<int>(d.step * kStep);
        const double len = d.hit == kKick ? 0.16 : d.hit == kSnare ? 0.14 : 0.035;
        double phase = 0;
        double held = 0;
        for (int i = 0; i < static_cast<int>(len * kRate); ++i) {
            const double t = static_cast<double>(i) / kRate;
            double sample = 0;
            if (d.hit == kKick) {
                phase += (45 + 110 * std::exp(-t / 0.03)) / kRate;
                sample = 0.34 * std::sin(2 * std::numbers::pi * phase) * std::exp(-t / 0.06);
            } else if (d.hit == kSnare) {
                // Noise held over two samples: a darker rattle, over a short tone.
                if (i % 2 == 0) {
                    held = noise();
                }
                phase += 190.0 / kRate;
                sample = 0.16 * held * std::exp(-t / 0.05) +
                         0.10 * std::sin(2 * std::numbers::pi * phase) * std::exp(-t / 0.03);
            } else {
                sample = 0.05 * noise() * std::exp(-t / 0.012);
            }
            at(out, start + i) += static_cast<float>(sample * d.gain);
        }
    }
}

// The lead's echo: a softer copy three sixteenths later (the loop's opening
// echoes its close).
void addEcho(std::vector<float>& mixBuf, const std::vector<float>& lead) {
    const auto delay = static_cast<std::size_t>(3 * kStep);
    const std::size_t n = mixBuf.size();
    for (std::size_t i = 0; i < n; ++i) {
        mixBuf[i] += lead[i] + 0.28f * lead[(i + n - delay) % n];
    }
}

}  // namespace

bool writeMusic(const std::string& path) {
    for (const Section& sec : kSong) {
        if (themeLength(sec.theme) != 128 || words(sec.chords).size() != 8) {
            std::printf("gen_assets: a theme of the music is not eight bars long\n");
            return false;
        }
    }
    const Score score = compose();
    // A bar is exactly 47250 samples at this tempo, so the loop closes on a
    // whole sample.
    const auto total = static_cast<std::size_t>(std::lround(kBars * 16 * kStep));
    std::vector<float> lead(total, 0.0f);
    std::vector<float> mixBuf(total, 0.0f);
    for (const Voice& v : score.leads) {
        renderVoice(lead, v);
    }
    renderVoice(mixBuf, score.pad);
    renderVoice(mixBuf, score.bass);
    renderVoice(mixBuf, score.arp);
    renderDrums(mixBuf, score.drums);
    addEcho(mixBuf, lead);

    // Soften the square edges with a gentle low-pass. It runs round the loop
    // once to settle, so the first sample follows from the last.
    double low = 0;
    for (const float s : mixBuf) {
        low += 0.55 * (s - low);
    }
    for (float& s : mixBuf) {
        low += 0.55 * (s - low);
        s = static_cast<float>(low);
    }
    return saveWav(path, mixBuf, 0.9);
}
