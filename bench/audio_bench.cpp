// The audio callback's cost for one device block (512 stereo frames, 11.6 ms
// of sound) with the music and four effects sounding, next to the floor for
// the same work: copying one block's worth of bytes. And the start-up cost of
// the sounds: reading the effects and the music the way the game does.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace {

constexpr int kBlockBytes = kAudioBlock * kDeviceChannels * 2;

std::vector<Sint16> tone(std::size_t n, int step) {
    std::vector<Sint16> t(n);
    for (std::size_t i = 0; i < n; ++i) {
        t[i] = static_cast<Sint16>(static_cast<int>(i) * step % 20000 - 10000);
    }
    return t;
}

void BM_CallbackBlock(benchmark::State& state) {
    static const std::vector<Sint16> music = tone(22050 * 4, 37);
    static const std::vector<Sint16> effect = tone(22050 / 2, 101);
    Sound effects[kEffectCount];
    for (Sound& e : effects) {
        e = Sound{effect.data(), static_cast<Uint32>(effect.size())};
    }
    const Sound m{music.data(), static_cast<Uint32>(music.size())};
    audioUseSounds(&m, effects);
    std::vector<Uint8> stream(kBlockBytes);
    int block = 0;
    for (auto _ : state) {
        if (block++ % 20 == 0) {  // keep four effects sounding
            for (int k = 0; k < 4; ++k) {
                playEffect(static_cast<Effect>(k));
            }
        }
        mixAudio(nullptr, stream.data(), kBlockBytes);
        benchmark::DoNotOptimize(stream.data());
    }
    closeAudio();
}
BENCHMARK(BM_CallbackBlock);

void BM_CopyBlockFloor(benchmark::State& state) {
    std::vector<Uint8> from(kBlockBytes, 7);
    std::vector<Uint8> to(kBlockBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBlockBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyBlockFloor);

// Opening the (dummy) device with the twelve effects (before the first menu
// frame), then with the music too (loaded after it).
void BM_LoadSounds(benchmark::State& state) {
    const bool withMusic = state.range(0) == 1;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    const std::string game = GAME_DIR;
    char here[4096];
    const bool saved = getcwd(here, sizeof here) != nullptr;
    if (chdir(game.c_str()) != 0) {
        state.SkipWithError("no game directory");
        return;
    }
    for (auto _ : state) {
        openAudio();
        if (withMusic) {
            startMusic("sound/test.wav");
        }
        state.PauseTiming();
        closeAudio();
        state.ResumeTiming();
    }
    if (saved && chdir(here) != 0) {
        state.SkipWithError("cannot go back");
    }
}
BENCHMARK(BM_LoadSounds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
