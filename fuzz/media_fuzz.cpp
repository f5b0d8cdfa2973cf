// The browser's build reads the game's sheets (16-bit BMPs) and sounds (PCM
// WAVs) with readers of its own. Each input goes to both; what the BMP reader
// accepts must fit in the bytes it came from, in both of its forms alike.

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/bmp565.h"
#include "platform/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SDL_Surface* plain = surfaceFromBmp565(data, size);
    SDL_Surface* keyed = surfaceFromBmp565(data, size, true);
    if ((plain == nullptr) != (keyed == nullptr)) {
        std::abort();  // the two forms accept the same files
    }
    if (plain != nullptr) {
        if (static_cast<std::size_t>(plain->w) * static_cast<std::size_t>(plain->h) * 2 > size ||
            plain->w != keyed->w || plain->h != keyed->h) {
            std::abort();
        }
        SDL_FreeSurface(plain);
        SDL_FreeSurface(keyed);
    }
    std::vector<Sint16> samples;
    decodeWav(data, size, 22050, &samples);
    return 0;
}
