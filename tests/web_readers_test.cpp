// The reader the browser's build loads its sheets with: what it accepts comes
// out pixel for pixel, and anything cut short or of another kind is refused
// before a byte past the end is read.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/bmp565.h"
#include "platform/surface.h"

namespace {

void putLe(std::vector<unsigned char>* out, std::uint32_t v, int bytes) {
    for (int b = 0; b < bytes; ++b) {
        out->push_back(static_cast<unsigned char>(v >> (8 * b)));
    }
}

// A sheet as the generator writes it: rows bottom-up, padded to 4 bytes.
std::vector<unsigned char> sheet(int w, int h, std::uint16_t (*pixel)(int x, int y),
                                 std::uint32_t bits = 16, std::uint32_t redMask = 0xF800) {
    const std::uint32_t row = (static_cast<std::uint32_t>(w) * 2 + 3) / 4 * 4;
    std::vector<unsigned char> b{'B', 'M'};
    putLe(&b, 66 + row * h, 4);
    putLe(&b, 0, 4);
    putLe(&b, 66, 4);
    putLe(&b, 40, 4);
    putLe(&b, static_cast<std::uint32_t>(w), 4);
    putLe(&b, static_cast<std::uint32_t>(h), 4);
    putLe(&b, 1, 2);
    putLe(&b, bits, 2);
    putLe(&b, 3, 4);
    putLe(&b, row * h, 4);
    for (int k = 0; k < 4; ++k) {
        putLe(&b, 0, 4);
    }
    putLe(&b, redMask, 4);
    putLe(&b, 0x07E0, 4);
    putLe(&b, 0x001F, 4);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            putLe(&b, pixel(x, y), 2);
        }
        b.resize(b.size() + row - static_cast<std::uint32_t>(w) * 2, 0);
    }
    return b;
}

std::uint16_t pattern(int x, int y) {
    return static_cast<std::uint16_t>(0xF800 * (x & 1) + 0x07E0 * (y & 1) + 3 * x + 5 * y);
}

std::uint16_t pixelAt(const SDL_Surface* s, int x, int y) {
    return static_cast<const std::uint16_t*>(s->pixels)[y * s->pitch / 2 + x];
}

TEST(Bmp565, ReadsTheGeneratorsSheetsTopRowFirst) {
    for (const int w : {1, 3, 4}) {  // odd widths carry row padding
        const std::vector<unsigned char> bytes = sheet(w, 3, pattern);
        SDL_Surface* s = surfaceFromBmp565(bytes.data(), bytes.size());
        ASSERT_NE(s, nullptr) << w;
        EXPECT_EQ(s->w, w);
        EXPECT_EQ(s->h, 3);
        EXPECT_EQ(s->format->BitsPerPixel, 16);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < w; ++x) {
                EXPECT_EQ(pixelAt(s, x, y), pattern(x, y)) << w << " " << x << "," << y;
            }
        }
        freeSurface(s);
    }
}

TEST(Bmp565, RefusesWhatIsCutShortOrOfAnotherKind) {
    const std::vector<unsigned char> good = sheet(3, 2, pattern);
    // Every cut, from an empty file to one pixel byte short.
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_EQ(surfaceFromBmp565(good.data(), n), nullptr) << n;
    }
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases = {{"24 bits", sheet(3, 2, pattern, 24)},
                               {"5-5-5 masks", sheet(3, 2, pattern, 16, 0x7C00)}};
    std::vector<unsigned char> huge = good;
    huge[18] = 0xFF;  // a width of tens of thousands, the data for three
    huge[19] = 0xFF;
    cases.push_back({"width beyond the data", huge});
    std::vector<unsigned char> offset = good;
    offset[10] = 0xF0;  // pixels said to start past the end
    cases.push_back({"pixel offset past the end", offset});
    std::vector<unsigned char> magic = good;
    magic[0] = 'X';
    cases.push_back({"not a BMP", magic});
    for (const Case& c : cases) {
        EXPECT_EQ(surfaceFromBmp565(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
    }
}

}  // namespace
