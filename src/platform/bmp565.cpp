/*
 * Turns the bytes of a 16-bit BMP into a 5-6-5 surface. loadBmp565 reads the file and passes its
 * bytes to surfaceFromBmp565, which reads the header fields through readLe, turns away every
 * layout but the one it can copy, and checks that the pixel rows lie inside the data before it
 * allocates anything. Failures return null, and loadBmp565 also sets the SDL error.
 */
#include "platform/bmp565.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/surface.h"

namespace {

constexpr std::size_t kInfoAt = 14;      // after the file header
constexpr std::int32_t kMaxSide = 4096;  // far beyond any sheet

bool readLe(const unsigned char* bytes, std::size_t size, std::size_t at, int n,
            std::uint32_t* out) {
    // Testing at first keeps the subtraction from wrapping, which at + n could do.
    if (at > size || size - at < static_cast<std::size_t>(n)) {
        return false;
    }
    std::uint32_t v = 0;
    // The lowest byte comes first in the file, so the loop runs from the last: bytes 34 12 (hex)
    // give 0x12, then 0x1234.
    for (int b = n - 1; b >= 0; --b) {
        v = v << 8 | bytes[at + static_cast<std::size_t>(b)];
    }
    *out = v;
    return true;
}

}  // namespace

SDL_Surface* surfaceFromBmp565(const unsigned char* bytes, std::size_t size) {
    std::uint32_t offset = 0, infoSize = 0, w = 0, h = 0, planes = 0, bits = 0, compression = 0;
    // The masks are read 40 bytes into the info header, where they stand whether they follow a
    // 40-byte header or belong to a longer one.
    std::uint32_t rMask = 0, gMask = 0, bMask = 0;
    if (size < 2 || bytes[0] != 'B' || bytes[1] != 'M' || !readLe(bytes, size, 10, 4, &offset) ||
        !readLe(bytes, size, kInfoAt, 4, &infoSize) || !readLe(bytes, size, kInfoAt + 4, 4, &w) ||
        !readLe(bytes, size, kInfoAt + 8, 4, &h) ||
        !readLe(bytes, size, kInfoAt + 12, 2, &planes) ||
        !readLe(bytes, size, kInfoAt + 14, 2, &bits) ||
        !readLe(bytes, size, kInfoAt + 16, 4, &compression) ||
        !readLe(bytes, size, kInfoAt + 40, 4, &rMask) ||
        !readLe(bytes, size, kInfoAt + 44, 4, &gMask) ||
        !readLe(bytes, size, kInfoAt + 48, 4, &bMask)) {
        return nullptr;
    }
    const auto width = static_cast<std::int32_t>(w);
    auto height = static_cast<std::int32_t>(h);
    // A positive height means the file stores its bottom row first, a negative one its top row
    // first.
    const bool bottomUp = height > 0;
    // INT32_MIN has no positive counterpart; left negative, it is refused by the height test
    // below.
    if (!bottomUp && height != INT32_MIN) {
        height = -height;
    }
    if (infoSize < 40 || planes != 1 || bits != 16 || compression != 3 || rMask != 0xF800 ||
        gMask != 0x07E0 || bMask != 0x001F || width <= 0 || width > kMaxSide || height <= 0 ||
        height > kMaxSide) {
        return nullptr;
    }
    // File rows are padded to a multiple of four bytes: 3 pixels take 6 bytes, stored as 8.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 2 + 3) / 4 * 4;
    // With both sides at most kMaxSide this is at most 32 MiB, so the product cannot overflow.
    const std::size_t pixels = rowBytes * static_cast<std::size_t>(height);
    if (offset > size || size - offset < pixels) {
        return nullptr;
    }
    SDL_Surface* s = newSurface565(width, height);
    if (s == nullptr) {
        return nullptr;
    }
    for (std::int32_t y = 0; y < height; ++y) {
        const std::int32_t fileRow = bottomUp ? height - 1 - y : y;
        const unsigned char* from = bytes + offset + static_cast<std::size_t>(fileRow) * rowBytes;
        unsigned char* to =
            static_cast<unsigned char*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch;
        // Copies the pixels without the padding, as the surface's pitch may differ from rowBytes.
        std::memcpy(to, from, static_cast<std::size_t>(width) * 2);
    }
    return s;
}

SDL_Surface* loadBmp565(const char* path) {
    std::vector<unsigned char> bytes;
    if (!readWholeFile(path, &bytes)) {
        SDL_SetError("%s introuvable", path);
        return nullptr;
    }
    SDL_Surface* s = surfaceFromBmp565(bytes.data(), bytes.size());
    if (s == nullptr) {
        SDL_SetError("%s: pas une planche 16 bits 5-6-5", path);
    }
    return s;
}
