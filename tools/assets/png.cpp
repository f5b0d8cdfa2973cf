#include "png.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>((v >> shift) & 0xFF));
    }
}

void chunk(Bytes& out, const char* type, const Bytes& body) {
    put32(out, static_cast<std::uint32_t>(body.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// Rows of RGBA, each led by filter byte 0.
Bytes shrink(const Canvas& cv, int factor, int w, int h) {
    Bytes rows;
    rows.reserve(static_cast<std::size_t>(h) * (4 * w + 1));
    for (int y = 0; y < h; ++y) {
        rows.push_back(0);
        for (int x = 0; x < w; ++x) {
            int sum[3] = {0, 0, 0};
            int painted = 0;
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    const Colour c = at(cv, x * factor + dx, y * factor + dy);
                    if (c != kKey) {
                        sum[0] += red(c);
                        sum[1] += green(c);
                        sum[2] += blue(c);
                        ++painted;
                    }
                }
            }
            for (const int channel : sum) {
                rows.push_back(static_cast<unsigned char>(
                    painted == 0 ? 0 : (channel + painted / 2) / painted));
            }
            rows.push_back(static_cast<unsigned char>((painted * 255 + factor * factor / 2) /
                                                      (factor * factor)));
        }
    }
    return rows;
}

}  // namespace

bool savePng(const Canvas& cv, int factor, const std::string& path) {
    const int w = cv.w / factor;
    const int h = cv.h / factor;
    const Bytes rows = shrink(cv, factor, w, h);
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9) !=
        Z_OK) {
        return false;
    }
    packed.resize(packedSize);

    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32(header, static_cast<std::uint32_t>(w));
    put32(header, static_cast<std::uint32_t>(h));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", {});

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && ok;
}
