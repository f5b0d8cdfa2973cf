// The mixer through a real audio device: SDL's disk driver writes what the
// device plays to a file, in the device's own format (SDL converts the
// game's 22050 Hz mono to it, so values are compared with a tolerance and
// lengths measured against a known effect). An effect shows within 50 ms of
// its event, the music and two effects sum without wrapping round, and the
// music comes round its loop point with no gap.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

constexpr Millis kTickMs = 17;  // the match plays a tick's sounds right after the tick
constexpr int kLoud = 1000;     // well above anything the resampler leaves in silence

class DiskOutput : public ::testing::Test {
   protected:
    void SetUp() override {
        ensureSdl();
        path = fs::temp_directory_path() / ("brevalis-disk-" + std::to_string(getpid()) + ".raw");
        fs::remove(path);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        testing::internal::CaptureStdout();
        const bool opened = openAudio();  // there are no effect files here: one line
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(opened) << SDL_GetError();
    }
    void TearDown() override {
        closeAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_InitSubSystem(SDL_INIT_AUDIO);
        fs::remove(path);
    }
    // Hands the running device these sounds (the lock is held for the swap only).
    void install(const std::vector<Sint16>* music) {
        Sound m{};
        if (music != nullptr) {
            m = Sound{music->data(), static_cast<Uint32>(music->size())};
        }
        SDL_LockAudio();
        audioUseSounds(music != nullptr ? &m : nullptr, effects);
        SDL_UnlockAudio();
    }
    void setEffect(Effect e, const std::vector<Sint16>& samples) {
        effects[static_cast<int>(e)] = Sound{samples.data(), static_cast<Uint32>(samples.size())};
    }
    std::uintmax_t size() const {
        std::error_code err;
        const std::uintmax_t n = fs::file_size(path, err);
        return err ? 0 : n;
    }
    // Waits (in real time) until `bytes` more have been written.
    bool waitFor(std::uintmax_t bytes) const {
        const std::uintmax_t target = size() + bytes;
        for (int k = 0; k < 500 && size() < target; ++k) {
            SDL_Delay(10);
        }
        return size() >= target;
    }
    std::vector<Sint16> output() const {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::vector<Sint16> values(bytes.size() / 2);
        std::memcpy(values.data(), bytes.data(), values.size() * 2);
        return values;
    }
    // Plays `e` at a moment when no block is being written, and returns how
    // many bytes had been written by then.
    std::uintmax_t playBetweenWrites(Effect e) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            const std::uintmax_t before = size();
            playEffect(e);
            if (size() == before) {
                return before;
            }
            // A block was written meanwhile, so the count may be stale: let
            // the effect finish and play it again.
            SDL_Delay(300);
        }
        ADD_FAILURE() << "the device never held still";
        return 0;
    }

    fs::path path;
    Sound effects[kEffectCount] = {};
};

// First index at or after `from` whose magnitude reaches `level`, or npos.
std::size_t firstLoud(const std::vector<Sint16>& v, std::size_t from, int level) {
    for (std::size_t i = from; i < v.size(); ++i) {
        if (std::abs(static_cast<int>(v[i])) >= level) {
            return i;
        }
    }
    return std::string::npos;
}

// Played between two blocks, an effect is in the output within 50 ms,
// counting the tick before it was played.
TEST_F(DiskOutput, AnEffectIsHeardWithinFiftyMilliseconds) {
    const int length = 4410;  // 200 ms at the game's rate
    const std::vector<Sint16> tone(length, 20000);
    setEffect(Effect::kHit, tone);
    install(nullptr);
    ASSERT_TRUE(waitFor(20000)) << "the disk device writes nothing";

    double worst = 0;
    for (int trial = 0; trial < 5; ++trial) {
        const std::uintmax_t at = playBetweenWrites(Effect::kHit);
        ASSERT_TRUE(waitFor(200000));
        const std::vector<Sint16> out = output();
        const std::size_t onset = firstLoud(out, at / 2, kLoud);
        ASSERT_NE(onset, std::string::npos) << "trial " << trial;
        std::size_t end = onset;
        while (end < out.size() && std::abs(static_cast<int>(out[end])) >= kLoud) {
            ++end;
        }
        // The tone's own length in the output gives the output's values per ms.
        const double perMs = static_cast<double>(end - onset) / 200.0;
        ASSERT_GT(perMs, 10.0) << "trial " << trial;
        const double ms = static_cast<double>(onset - at / 2) / perMs;
        worst = std::max(worst, ms);
        EXPECT_LE(ms + kTickMs, 50.0) << "trial " << trial << ": " << ms << " ms after playing";
        std::printf("effect heard %.1f ms after it was played (%.1f values a ms)\n", ms, perMs);
    }
    std::printf("worst of five: %.1f ms, %.1f ms with the tick\n", worst, worst + kTickMs);
}

// The music and two effects add up exactly; five saturate at the top of the
// range instead of wrapping round to negative values.
TEST_F(DiskOutput, MusicAndEffectsSumWithoutWrapping) {
    const std::vector<Sint16> music(22050, 16000);  // 1500 once mixed
    const std::vector<Sint16> loud(4410, 32000);    // 7000 each
    setEffect(Effect::kStrike, loud);
    install(&music);
    ASSERT_TRUE(waitFor(40000));

    struct Case {
        int effects;
        int plateau;
    };
    for (const Case c : {Case{2, 1500 + 2 * 7000}, Case{5, 32767}}) {
        const std::uintmax_t at = playBetweenWrites(Effect::kStrike);
        for (int k = 1; k < c.effects; ++k) {
            playEffect(Effect::kStrike);
        }
        ASSERT_TRUE(waitFor(200000));
        const std::vector<Sint16> out = output();
        const std::size_t onset = firstLoud(out, at / 2, c.plateau * 9 / 10);
        ASSERT_NE(onset, std::string::npos) << c.effects << " effects";
        int lowest = 32767, highest = -32768;
        int plateau = 0;
        for (std::size_t i = onset; i < std::min(out.size(), onset + 4000); ++i) {
            lowest = std::min(lowest, static_cast<int>(out[i]));
            highest = std::max(highest, static_cast<int>(out[i]));
            plateau = i == onset + 2000 ? out[i] : plateau;
        }
        EXPECT_GE(lowest, 0) << c.effects << " effects: a sum wrapped round";
        EXPECT_NEAR(plateau, c.plateau, c.plateau / 50) << c.effects << " effects";
        EXPECT_GE(highest, c.plateau - c.plateau / 50) << c.effects << " effects";
    }
}

// A 100 ms piece played round and round: past its first loop points the
// output never falls silent and its swing stays the same, so the seam adds
// neither a gap nor a jump.
TEST_F(DiskOutput, MusicLoopsWithoutAGap) {
    std::vector<Sint16> piece(2200);  // 44 whole periods of 441 Hz
    for (std::size_t i = 0; i < piece.size(); ++i) {
        piece[i] = static_cast<Sint16>(
            30000 * std::sin(2 * std::numbers::pi * static_cast<double>(i) / 50));
    }
    install(&piece);
    ASSERT_TRUE(waitFor(200000));  // half a second or more of output
    const std::vector<Sint16> out = output();
    const std::size_t onset = firstLoud(out, 0, kLoud);
    ASSERT_NE(onset, std::string::npos);
    // A window of 250 values holds a whole period of 441 Hz in any common
    // output format, so the sine's full swing (2812 mixed) in each.
    const std::size_t window = 250;
    int windows = 0;
    for (std::size_t start = onset + 4 * window; start + window <= out.size(); start += window) {
        int peak = 0;
        for (std::size_t i = start; i < start + window; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(out[i])));
        }
        ASSERT_GE(peak, 2812 * 9 / 10) << "a gap at value " << start;
        ASSERT_LE(peak, 2812 * 11 / 10) << "a jump at value " << start;
        ++windows;
    }
    EXPECT_GT(windows, 100);
}

}  // namespace
