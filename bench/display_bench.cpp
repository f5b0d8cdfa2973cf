// Scaling the 800 x 600 picture for fullscreen: the game's nearest neighbour
// with its larger blocks spread evenly, filling 1920 x 1080 (1440 x 1080, a
// factor of 1.8) and doubling onto 2560 x 1440, next to a plain copy of as
// many output pixels, and next to the other way to keep pixels sharp at 1.8:
// doubling, then smoothing the double down to 1440 x 1080 (each output pixel
// a weighted mean of the two doubled rows and columns it covers), which the
// game does not do.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/display.h"

namespace {

SDL_Surface* surface(int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

// A picture with something in every pixel.
SDL_Surface* picture() {
    static SDL_Surface* p = [] {
        SDL_Surface* made = surface(kPictureW, kPictureH);
        auto* pixels = static_cast<Uint16*>(made->pixels);
        for (int i = 0; i < kPictureW * kPictureH; ++i) {
            pixels[i] = static_cast<Uint16>(i * 2477);
        }
        return made;
    }();
    return p;
}

void scaleOnto(benchmark::State& state, int screenW, int screenH, bool fill) {
    SDL_Surface* screen = surface(screenW, screenH);
    const Placement p = placePicture(screenW, screenH, fill);
    for (auto _ : state) {
        scalePicture(picture(), screen, p);
        benchmark::ClobberMemory();
    }
    state.counters["out_pixels"] = static_cast<double>(p.w) * p.h;
    SDL_FreeSurface(screen);
}

void BM_ScaleFill1920x1080(benchmark::State& state) {
    scaleOnto(state, 1920, 1080, true);
}
BENCHMARK(BM_ScaleFill1920x1080);

void BM_ScaleWhole2560x1440(benchmark::State& state) {
    scaleOnto(state, 2560, 1440, false);
}
BENCHMARK(BM_ScaleWhole2560x1440);

// The floor: copying 1440 x 1080 16-bit pixels row by row.
void BM_CopyRows1440x1080(benchmark::State& state) {
    SDL_Surface* from = surface(1440, 1080);
    SDL_Surface* to = surface(1920, 1080);
    for (auto _ : state) {
        for (int y = 0; y < 1080; ++y) {
            std::memcpy(static_cast<Uint8*>(to->pixels) + y * to->pitch + 240 * 2,
                        static_cast<Uint8*>(from->pixels) + y * from->pitch, 1440 * 2);
        }
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
}
BENCHMARK(BM_CopyRows1440x1080);

// The other way, done as cheaply as I know: the picture doubled (never made
// in memory: doubled pixel i is picture pixel i / 2), then smoothed down to
// 1440 x 1080, across each picture row once and then down. Output pixel i
// covers the doubled span [i * in / out, (i + 1) * in / out), at most two
// doubled pixels since in < 2 * out: `first` is the first one and `weight`
// its share in 32nds.
struct Taps {
    std::vector<int> first;
    std::vector<Uint32> weight;
};

Taps taps(int in, int out) {
    Taps t;
    for (int i = 0; i < out; ++i) {
        const int from = i * in;  // in 1/out of a doubled pixel
        const int to = (i + 1) * in;
        const int pixel = from / out;
        const int edge = (pixel + 1) * out;  // where that doubled pixel ends
        t.first.push_back(pixel);
        t.weight.push_back(edge >= to ? 32u
                                      : static_cast<Uint32>((edge - from) * 32 / (to - from)));
    }
    return t;
}

// 565 spread apart (green in the high half), so one multiply weighs all three.
Uint32 spread(Uint16 v) {
    return (v | static_cast<Uint32>(v) << 16) & 0x07E0F81Fu;
}
Uint16 pack(Uint32 v) {
    return static_cast<Uint16>((v & 0xF81Fu) | (v >> 16 & 0x07E0u));
}
Uint32 mix(Uint32 a, Uint32 b, Uint32 wa) {
    return ((a * wa + b * (32 - wa)) >> 5) & 0x07E0F81Fu;
}

void BM_DoubleThenSmooth1920x1080(benchmark::State& state) {
    SDL_Surface* screen = surface(1920, 1080);
    const Taps across = taps(2 * kPictureW, 1440);
    const Taps down = taps(2 * kPictureH, 1080);
    std::vector<Uint32> rows(static_cast<std::size_t>(1440) * kPictureH);
    for (auto _ : state) {
        for (int y = 0; y < kPictureH; ++y) {
            const auto* in = reinterpret_cast<const Uint16*>(
                static_cast<const Uint8*>(picture()->pixels) + y * picture()->pitch);
            Uint32* out = &rows[static_cast<std::size_t>(y) * 1440];
            for (int x = 0; x < 1440; ++x) {
                const int f = across.first[x];
                const int g = f + 1 < 2 * kPictureW ? f + 1 : f;
                out[x] = mix(spread(in[f / 2]), spread(in[g / 2]), across.weight[x]);
            }
        }
        for (int y = 0; y < 1080; ++y) {
            const int f = down.first[y];
            const int g = f + 1 < 2 * kPictureH ? f + 1 : f;
            const Uint32* a = &rows[static_cast<std::size_t>(f / 2) * 1440];
            const Uint32* b = &rows[static_cast<std::size_t>(g / 2) * 1440];
            Uint16* out =
                reinterpret_cast<Uint16*>(static_cast<Uint8*>(screen->pixels) + y * screen->pitch) +
                240;
            for (int x = 0; x < 1440; ++x) {
                out[x] = pack(mix(a[x], b[x], down.weight[y]));
            }
        }
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(screen);
}
BENCHMARK(BM_DoubleThenSmooth1920x1080);

}  // namespace
