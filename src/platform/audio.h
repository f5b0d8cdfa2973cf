#pragma once
// The game's one audio device and its mixer. Every sound is held in one
// format, 22050 Hz signed 16-bit mono, converted to it when it is loaded.
// The audio callback sums the looping music and the effects that are
// sounding, saturating instead of wrapping, and hands the device the result
// in the device's fixed format, 44100 Hz stereo: the rate SDL's own device
// runs at, so SDL passes the blocks straight through instead of resampling
// (which would hold a whole extra block back).
//
// The main thread hands effects over through a small lock-free queue; the
// callback starts them at the top of its next block, so an effect is heard
// one block (11.6 ms) after it was played, or two. The callback never
// allocates, reads a file or waits for a lock.

#include <SDL.h>

#include <cstdint>

// Every effect the game plays, in the order of kEffectFiles.
enum class Effect : int {
    kStrike,    // a strike swung
    kHit,       // a strike landed on a fighter
    kThrow,     // a bolt thrown
    kImpact,    // a bolt hit a fighter
    kToken,     // the bonus token picked up
    kDeath,     // a fighter died
    kQuizOpen,  // the quiz comes up
    kQuizTick,  // one of the quiz's last three seconds
    kRight,     // a right answer at the reveal
    kWrong,     // a wrong answer at the reveal
    kFanfare,   // the end of the match
    kClick,     // a menu button pressed
    kCount,
};
constexpr int kEffectCount = static_cast<int>(Effect::kCount);

// The files of the effects, under the game directory.
extern const char* const kEffectFiles[kEffectCount];

constexpr int kSoundRate = 22050;  // the sounds' own format, mono
constexpr int kDeviceRate = 2 * kSoundRate;
constexpr int kDeviceChannels = 2;
constexpr int kAudioBlock = 512;  // frames the device asks for at a time: 11.6 ms
constexpr int kMusicVolume = 12;  // of 128: the music stays in the background
constexpr int kEffectVolume = 28;
constexpr int kVoices = 12;  // effects that can sound at once; more are dropped

// Opens the device in the fixed format, loads the effects and starts it
// playing (silence until something is played). Without a device it prints
// one line and returns false: the game then plays silently. A missing effect
// file prints one line and leaves that effect silent.
bool openAudio();

// Loads the music (whole, converted to the device's format) and loops it
// from its start, unless the music is switched off. Without the file it
// prints one line and returns false. Does nothing without a device.
bool startMusic(const char* path);

// Starts an effect over whatever is sounding. Safe to call often: without a
// device, with the effects switched off, or with every voice busy, it does
// nothing.
void playEffect(Effect effect);

// The music switch: off holds the music where it is, on resumes it from
// there. The effects switch: off silences the effects at once.
void setMusicOn(bool on);
void setEffectsOn(bool on);

// Whether openAudio() got a device.
bool audioOpen();

// The audio callback: fills `len` bytes of the device's format (native
// 16-bit stereo at kDeviceRate) with the mix.
void mixAudio(void* userdata, Uint8* stream, int len);

// The mix itself, in the sounds' format: the next `count` samples (the
// callback asks for half as many as it has frames to fill).
void mixSamples(Sint16* out, int count);

// Test seams. A sound in the device's format; the mixer only borrows it.
struct Sound {
    const Sint16* samples;
    std::uint32_t count;
};
// Lets the mixer play from these sounds as if loaded (music may be null,
// effects may hold empty sounds), with the queue and voices emptied and the
// music at its start. Use with the device closed or locked.
void audioUseSounds(const Sound* music, const Sound* effects);
// Calls `onPlay` with every effect played from now on, device or not (null
// stops it), so tests can see what the game asked to hear.
using EffectListener = void (*)(Effect);
void audioListen(EffectListener onPlay);
// Where the music stands, in samples from its start, and its whole length.
std::uint32_t musicPosition();
std::uint32_t musicLength();
// Closes the device and forgets every sound (tests open it again).
void closeAudio();
