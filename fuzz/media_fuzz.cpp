// The browser's build reads the game's sheets (16-bit BMPs) with a reader of
// its own: what it accepts must fit in the bytes it came from.

#include <SDL.h>

#include <cstdint>
#include <cstdlib>

#include "platform/bmp565.h"
#include "platform/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SDL_Surface* sheet = surfaceFromBmp565(data, size);
    if (sheet != nullptr) {
        if (static_cast<std::size_t>(sheet->w) * static_cast<std::size_t>(sheet->h) * 2 > size) {
            std::abort();
        }
        freeSurface(sheet);
    }
    return 0;
}
