#include "app/music.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support.h"

namespace {

constexpr int kRequest = 256;  // bytes the device asks for per call in these tests

// Opens the dummy device paused, in 16-bit mono, with the music callback, so
// that SDL_MixAudio has a format to mix in.
struct PausedDevice {
    PausedDevice() {
        ensureSdl();
        SDL_AudioSpec want{};
        want.freq = 8000;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = kRequest / 2;
        want.callback = my_audio_callback;
        open = SDL_OpenAudio(&want, nullptr) == 0;
    }
    ~PausedDevice() {
        SDL_CloseAudio();
        musicUseBuffer(nullptr, 0);
    }
    bool open;
};

// A known piece: full-scale samples of both signs and small ones whose
// scaled value rounds towards zero.
std::vector<Sint16> testPiece(std::size_t samples) {
    std::vector<Sint16> piece(samples);
    const Sint16 pattern[] = {32767, -32768, 1000, -1000, 7, -7, 0, 12345};
    for (std::size_t i = 0; i < samples; ++i) {
        piece[i] = pattern[i % 8];
    }
    return piece;
}

// One callback call on a silent stream of kRequest bytes.
std::vector<Sint16> play() {
    std::vector<Sint16> stream(kRequest / 2, 0);
    my_audio_callback(nullptr, reinterpret_cast<Uint8*>(stream.data()), kRequest);
    return stream;
}

// A PCM WAV file: 16-bit mono at 8000 Hz holding `samples`.
std::vector<Uint8> wavFile(const std::vector<Sint16>& samples) {
    const Uint32 data = static_cast<Uint32>(samples.size() * 2);
    std::vector<Uint8> out;
    auto put = [&out](const void* p, std::size_t n) {
        out.insert(out.end(), static_cast<const Uint8*>(p), static_cast<const Uint8*>(p) + n);
    };
    auto put32 = [&put](Uint32 v) {
        const Uint8 b[4] = {Uint8(v), Uint8(v >> 8), Uint8(v >> 16), Uint8(v >> 24)};
        put(b, 4);
    };
    auto put16 = [&put](Uint16 v) {
        const Uint8 b[2] = {Uint8(v), Uint8(v >> 8)};
        put(b, 2);
    };
    put("RIFF", 4);
    put32(36 + data);
    put("WAVEfmt ", 8);
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(8000);
    put32(16000);
    put16(2);
    put16(16);
    put("data", 4);
    put32(data);
    for (Sint16 s : samples) {
        put16(static_cast<Uint16>(s));
    }
    return out;
}

const char* writeWav(std::size_t samples) {
    const std::vector<Uint8> bytes = wavFile(testPiece(samples));
    return writeTempFile("test.wav", bytes.data(), bytes.size());
}

// Polls `done` for up to two seconds of real time.
template <class Cond>
bool waitFor(Cond done) {
    for (int i = 0; i < 200; ++i) {
        SDL_LockAudio();
        const bool ok = done();
        SDL_UnlockAudio();
        if (ok) {
            return true;
        }
        SDL_Delay(10);
    }
    return false;
}

}  // namespace

// 500 samples make 1000 bytes: three whole requests of 256 and a last one of
// 232, whose remaining 24 bytes stay silent. Every mixed sample is the piece
// at 12/128, rounded towards zero, so nothing is ever louder than that.
TEST(MusicCallback, MixesEveryByteAtTwelveThenLeavesSilence) {
    PausedDevice device;
    ASSERT_TRUE(device.open) << SDL_GetError();
    std::vector<Sint16> piece = testPiece(500);
    musicUseBuffer(reinterpret_cast<Uint8*>(piece.data()), 1000);

    std::vector<Sint16> heard;
    for (int call = 0; call < 4; ++call) {
        const std::vector<Sint16> block = play();
        heard.insert(heard.end(), block.begin(), block.end());
    }
    ASSERT_EQ(heard.size(), 512u);
    for (std::size_t i = 0; i < piece.size(); ++i) {
        EXPECT_EQ(heard[i], piece[i] * 12 / 128) << "sample " << i;
        EXPECT_LE(std::abs(heard[i]), 32768 * 12 / 128);
    }
    for (std::size_t i = piece.size(); i < heard.size(); ++i) {
        EXPECT_EQ(heard[i], 0) << "sample " << i << " after the last byte";
    }
    EXPECT_EQ(audio_len, 0u);
    EXPECT_EQ(audio_pos, reinterpret_cast<Uint8*>(piece.data()) + 1000);

    for (int call = 0; call < 3; ++call) {  // finished for good: no loop, no restart
        for (Sint16 s : play()) {
            ASSERT_EQ(s, 0);
        }
    }
}

// The mix adds onto what the stream already holds instead of overwriting it.
TEST(MusicCallback, AddsOntoTheStream) {
    PausedDevice device;
    ASSERT_TRUE(device.open) << SDL_GetError();
    std::vector<Sint16> piece(kRequest / 2, 1280);  // 1280 * 12 / 128 = 120
    musicUseBuffer(reinterpret_cast<Uint8*>(piece.data()), kRequest);
    std::vector<Sint16> stream(kRequest / 2, 100);
    my_audio_callback(nullptr, reinterpret_cast<Uint8*>(stream.data()), kRequest);
    for (Sint16 s : stream) {
        ASSERT_EQ(s, 220);
    }
}

// The device plays the piece in real time on the audio thread; pausing holds
// the position and resuming carries on from it rather than from the start.
TEST(MusicDevice, PauseAndResumeKeepThePosition) {
    PausedDevice device;
    ASSERT_TRUE(device.open) << SDL_GetError();
    std::vector<Sint16> piece = testPiece(8000 * 4);  // four seconds
    const Uint32 total = static_cast<Uint32>(piece.size() * 2);
    Uint8* const start = reinterpret_cast<Uint8*>(piece.data());
    SDL_LockAudio();
    musicUseBuffer(start, total);
    SDL_UnlockAudio();

    SDL_PauseAudio(0);
    ASSERT_TRUE(waitFor([&] { return audio_len < total; }));
    SDL_PauseAudio(1);
    const Uint32 held = audio_len;
    SDL_Delay(150);  // several requests' worth of time
    EXPECT_EQ(audio_len, held);
    EXPECT_EQ(audio_pos + audio_len, start + total);

    SDL_PauseAudio(0);
    ASSERT_TRUE(waitFor([&] { return audio_len < held; }));
    SDL_PauseAudio(1);
    EXPECT_GT(audio_len, 0u);
    EXPECT_EQ(audio_pos + audio_len, start + total);
}

TEST(StartMusic, PlaysTheWholeFileOnce) {
    ensureSdl();
    const char* path = writeWav(800);  // a tenth of a second
    ASSERT_TRUE(startMusic(path)) << SDL_GetError();
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
    SDL_LockAudio();
    EXPECT_LE(audio_len, 1600u);
    SDL_UnlockAudio();
    EXPECT_TRUE(waitFor([] { return audio_len == 0; }));
    SDL_CloseAudio();
}

// A missing piece says so in one line and leaves the game running silent.
TEST(StartMusic, MissingFileReportsAndGoesOn) {
    ensureSdl();
    testing::internal::CaptureStdout();
    const bool started = startMusic("no/such/test.wav");
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(started);
    EXPECT_EQ(out.rfind("Musique introuvable: ", 0), 0u) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    EXPECT_NE(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
    EXPECT_EQ(audio_len, 0u);
}

// With no usable audio driver the device cannot open: the line is printed and
// the game goes on without music instead of exiting.
TEST(StartMusic, DeviceMissingReportsAndGoesOn) {
    ensureSdl();
    const char* path = writeWav(800);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStdout();
    const bool started = startMusic(path);
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    EXPECT_FALSE(started);
    EXPECT_EQ(out.rfind("introuvable: ", 0), 0u) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    EXPECT_EQ(audio_len, 0u);
}
