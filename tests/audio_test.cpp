// The mixer, fed directly: the music's loop, effects starting on the next
// block and overlapping, the saturating sum, the two switches, and a callback
// that allocates nothing. Then loading through the (dummy) device.

#include "platform/audio.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "support.h"

namespace {

int scaledMusic(int s) {
    return s * kMusicVolume / SDL_MIX_MAXVOLUME;
}
int scaledEffect(int s) {
    return s * kEffectVolume / SDL_MIX_MAXVOLUME;
}

class Mixer : public ::testing::Test {
   protected:
    void SetUp() override {
        setMusicOn(true);
        setEffectsOn(true);
    }
    void TearDown() override {
        closeAudio();
        setMusicOn(true);
        setEffectsOn(true);
    }
    // Hands the mixer the music and the effects set so far.
    void install(const std::vector<Sint16>* music) {
        if (music != nullptr) {
            musicSound = Sound{music->data(), static_cast<Uint32>(music->size())};
        }
        audioUseSounds(music != nullptr ? &musicSound : nullptr, effects);
    }
    void setEffect(Effect e, const std::vector<Sint16>& samples) {
        effects[static_cast<int>(e)] = Sound{samples.data(), static_cast<Uint32>(samples.size())};
    }
    // The next `samples` samples of the mix, in the sounds' format.
    static std::vector<Sint16> block(int samples) {
        std::vector<Sint16> out(static_cast<std::size_t>(samples), 0);
        mixSamples(out.data(), samples);
        return out;
    }
    static std::vector<Sint16> blocks(int count, int samples) {
        std::vector<Sint16> all;
        for (int k = 0; k < count; ++k) {
            const std::vector<Sint16> b = block(samples);
            all.insert(all.end(), b.begin(), b.end());
        }
        return all;
    }

    Sound musicSound{};
    Sound effects[kEffectCount] = {};
};

std::vector<Sint16> steady(int length, int value) {
    return std::vector<Sint16>(static_cast<std::size_t>(length), static_cast<Sint16>(value));
}

// The last sample of the piece is followed by its first, whatever the block
// size: no silence, no skipped or repeated sample at the seam.
TEST_F(Mixer, MusicLoopsWithoutAGap) {
    std::vector<Sint16> piece(1000);
    for (std::size_t i = 0; i < piece.size(); ++i) {
        piece[i] = static_cast<Sint16>(30 * static_cast<int>(i) - 15000);
    }
    install(&piece);
    std::vector<Sint16> heard;
    for (const int size : {333, 512, 7, 1000, 2048, 333, 100}) {
        const std::vector<Sint16> b = block(size);
        heard.insert(heard.end(), b.begin(), b.end());
    }
    ASSERT_GT(heard.size(), 4 * piece.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i], scaledMusic(piece[i % piece.size()])) << "sample " << i;
    }
    EXPECT_EQ(musicPosition(), heard.size() % piece.size());
}

// An effect played between two blocks starts on the first sample of the next
// one and plays to its end, then leaves silence.
TEST_F(Mixer, EffectStartsOnTheNextBlockAndPlaysWhole) {
    std::vector<Sint16> ramp(700);
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<Sint16>(40 * i + 128);
    }
    setEffect(Effect::kToken, ramp);
    install(nullptr);
    EXPECT_EQ(block(256), steady(256, 0));
    playEffect(Effect::kToken);
    const std::vector<Sint16> heard = blocks(4, 256);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i], i < ramp.size() ? scaledEffect(ramp[i]) : 0) << "sample " << i;
    }
}

// Effects played a block apart overlap: each plays its whole length on top
// of the music, none cuts another off. Every voice busy drops the newcomer.
TEST_F(Mixer, EffectsOverlapWithoutCuttingEachOtherOff) {
    const std::vector<Sint16> music = steady(5000, 2560);  // 240 once scaled
    const std::vector<Sint16> longOne = steady(700, 4096);
    const std::vector<Sint16> shortOne = steady(300, 8192);
    setEffect(Effect::kDeath, longOne);
    setEffect(Effect::kHit, shortOne);
    install(&music);

    playEffect(Effect::kDeath);
    std::vector<Sint16> heard = block(200);
    playEffect(Effect::kHit);
    playEffect(Effect::kDeath);  // the same effect again, over its own tail
    const std::vector<Sint16> rest = blocks(6, 200);
    heard.insert(heard.end(), rest.begin(), rest.end());
    for (int i = 0; i < static_cast<int>(heard.size()); ++i) {
        int want = scaledMusic(2560);
        want += i < 700 ? scaledEffect(4096) : 0;
        want += i >= 200 && i < 500 ? scaledEffect(8192) : 0;
        want += i >= 200 && i < 900 ? scaledEffect(4096) : 0;
        ASSERT_EQ(heard[static_cast<std::size_t>(i)], want) << "sample " << i;
    }

    const std::vector<Sint16> blip = steady(100, 1280);
    setEffect(Effect::kClick, blip);
    install(nullptr);
    for (int k = 0; k < kVoices + 3; ++k) {
        playEffect(Effect::kClick);
    }
    const std::vector<Sint16> crowd = block(200);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(crowd[static_cast<std::size_t>(i)], i < 100 ? kVoices * scaledEffect(1280) : 0)
            << "sample " << i;
    }
}

// The sum is held at the ends of the 16-bit range instead of wrapping round
// to the other sign; below them it is exact.
TEST_F(Mixer, SumSaturates) {
    struct Case {
        Sint16 music, effect;
        int effects;
        Sint16 want;
    };
    const Case cases[] = {
        {32767, 32767, 2, 17405},     // 3071 + 2 * 7167: loud, still exact
        {32767, 32767, 4, 31739},     // just below the top
        {32767, 32767, 5, 32767},     // 38906 held at the top
        {-32768, -32768, 5, -32768},  // -38912 held at the bottom
        {-32768, 32767, 5, 32763},    // opposite signs cancel first
        {32767, -32768, 12, -32768},
    };
    for (const Case& c : cases) {
        const std::vector<Sint16> music = steady(64, c.music);
        const std::vector<Sint16> loud = steady(64, c.effect);
        for (Sound& e : effects) {
            e = Sound{};
        }
        setEffect(Effect::kImpact, loud);
        install(&music);
        for (int k = 0; k < c.effects; ++k) {
            playEffect(Effect::kImpact);
        }
        EXPECT_EQ(block(64), steady(64, c.want))
            << c.music << " + " << c.effects << " x " << c.effect;
    }
}

// The music switch holds the music's place; the effects switch silences
// what is sounding at once and ignores what is played while it is off.
TEST_F(Mixer, SwitchesHoldTheMusicAndSilenceTheEffects) {
    std::vector<Sint16> piece(600);
    for (std::size_t i = 0; i < piece.size(); ++i) {
        piece[i] = static_cast<Sint16>(128 * (i % 200) + 128);
    }
    const std::vector<Sint16> tone = steady(1000, 12800);
    setEffect(Effect::kFanfare, tone);
    install(&piece);
    block(150);
    setMusicOn(false);
    playEffect(Effect::kFanfare);
    EXPECT_EQ(block(100), steady(100, scaledEffect(12800)));
    EXPECT_EQ(musicPosition(), 150u);

    setEffectsOn(false);
    playEffect(Effect::kFanfare);
    EXPECT_EQ(block(100), steady(100, 0));
    setEffectsOn(true);
    EXPECT_EQ(block(100), steady(100, 0)) << "nothing left over from while it was off";

    setMusicOn(true);
    const std::vector<Sint16> resumed = block(100);
    for (std::size_t i = 0; i < resumed.size(); ++i) {
        ASSERT_EQ(resumed[i], scaledMusic(piece[150 + i])) << "sample " << i;
    }
}

// The callback hands the device two stereo frames for each mixed sample: the
// first halfway from the sample before, the second the sample itself, the
// line running on from one block to the next.
TEST_F(Mixer, CallbackDoublesTheRateInStereo) {
    std::vector<Sint16> piece(300);
    for (std::size_t i = 0; i < piece.size(); ++i) {
        piece[i] = static_cast<Sint16>(i % 2 == 0 ? 12800 * (i % 7) : -1280 * (i % 5));
    }
    install(&piece);
    std::vector<Sint16> heard;
    for (const int frames : {kAudioBlock, 100, 2}) {
        std::vector<Sint16> stream(static_cast<std::size_t>(kDeviceChannels * frames), 0);
        mixAudio(nullptr, reinterpret_cast<Uint8*>(stream.data()),
                 static_cast<int>(stream.size() * 2));
        heard.insert(heard.end(), stream.begin(), stream.end());
    }
    ASSERT_EQ(heard.size(), 4u * (kAudioBlock + 102) / 2);
    int before = 0;
    for (std::size_t i = 0; i < heard.size() / 4; ++i) {
        const int now = scaledMusic(piece[i % piece.size()]);
        const Sint16* f = &heard[4 * i];
        ASSERT_EQ(f[0], (before + now) / 2) << "sample " << i;
        ASSERT_EQ(f[1], f[0]) << "sample " << i;
        ASSERT_EQ(f[2], now) << "sample " << i;
        ASSERT_EQ(f[3], now) << "sample " << i;
        before = now;
    }
    EXPECT_EQ(musicPosition(), (kAudioBlock / 2 + 51) % piece.size());
}

// Neither playing an effect nor a run of the callback allocates, however busy.
TEST_F(Mixer, NothingAllocates) {
    const std::vector<Sint16> music = steady(3000, 1000);
    const std::vector<Sint16> tone = steady(900, 1000);
    for (int k = 0; k < kEffectCount; ++k) {
        setEffect(static_cast<Effect>(k), tone);
    }
    install(&music);
    std::vector<Sint16> out(8192, 0);
    const std::int64_t made = allocationsDuring([&] {
        for (int round = 0; round < 50; ++round) {
            for (int k = 0; k < round % 7; ++k) {
                playEffect(static_cast<Effect>((round + k) % kEffectCount));
            }
            const int frames = 64 + 61 * round % 2000;
            mixAudio(nullptr, reinterpret_cast<Uint8*>(out.data()), frames * 4);
        }
    });
    EXPECT_EQ(made, 0);
}

// A WAV in another format is converted to the device's at load, and the
// music then loops through the device.
TEST(AudioDevice, MusicIsConvertedToTheDeviceFormat) {
    ensureSdl();
    std::vector<Uint8> wav = {
        'R',  'I',  'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V',  'E',  'f', 'm',
        't',  ' ',  16,  0,   0, 0, 1, 0, 1,   0,   0x40, 0x1F, 0,   0,
        0x40, 0x1F, 0,   0,   1, 0, 8, 0, 'd', 'a', 't',  'a'};  // 8-bit mono, 8000 Hz
    const Uint32 samples = 8000;
    for (int b = 0; b < 4; ++b) {
        wav.push_back(static_cast<Uint8>(samples >> (8 * b)));
    }
    for (Uint32 i = 0; i < samples; ++i) {
        wav.push_back(static_cast<Uint8>(128 + 100 * ((i / 40) % 2)));
    }
    const Uint32 riff = static_cast<Uint32>(wav.size() - 8);
    for (int b = 0; b < 4; ++b) {
        wav[4 + b] = static_cast<Uint8>(riff >> (8 * b));
    }
    const char* path = writeTempFile("music8.wav", wav.data(), wav.size());

    testing::internal::CaptureStdout();
    ASSERT_TRUE(openAudio()) << SDL_GetError();
    const bool started = startMusic(path);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(started) << out;
    // One second at 8000 Hz is one second in the sounds' format.
    EXPECT_NEAR(musicLength(), 22050u, 22050 / 100);
    EXPECT_EQ(out.rfind("Effet introuvable: ", 0), 0u) << "the effects are not here: " << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
    closeAudio();
}

// A missing music file says so in one line; the effects play on.
TEST(AudioDevice, MissingMusicReportsAndEffectsGoOn) {
    ensureSdl();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(openAudio());
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    const bool started = startMusic("no/such/test.wav");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(started);
    EXPECT_EQ(out.rfind("Musique introuvable: ", 0), 0u) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    EXPECT_TRUE(audioOpen());
    EXPECT_EQ(musicLength(), 0u);
    closeAudio();
}

// Without a sound device nothing opens and every call is harmless: the game
// plays silently. Start-up has already printed its line about the sound.
TEST(AudioDevice, WithoutADeviceEverythingIsSilent) {
    ensureSdl();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const bool audioUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    testing::internal::CaptureStdout();
    const bool opened = openAudio();
    const bool started = startMusic("no/such/test.wav");
    playEffect(Effect::kStrike);
    const std::string out = testing::internal::GetCapturedStdout();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    EXPECT_FALSE(audioUp);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(started);
    EXPECT_FALSE(audioOpen());
    EXPECT_EQ(out, "");
}

}  // namespace
