/*
 * Walks the file's RIFF chunks to find the format and the samples, then resamples them to the
 * asked rate by linear interpolation. *out is left alone until the checks have passed. `rate`
 * divides the step, so it must be above 0.
 */
#include "platform/wav.h"

#include <cstdint>
#include <cstring>

namespace {

// Little-endian number of n bytes, 4 at most, built from the last byte down: 44 AC gives 0xAC44,
// or 44100.
std::uint32_t le(const unsigned char* p, int n) {
    std::uint32_t v = 0;
    for (int b = n - 1; b >= 0; --b) {
        v = v << 8 | p[b];
    }
    return v;
}

}  // namespace

bool decodeWav(const unsigned char* bytes, std::size_t size, int rate, std::vector<Sint16>* out) {
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        return false;
    }
    std::uint32_t format = 0, channels = 0, fileRate = 0, bits = 0;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    for (std::size_t at = 12; size - at >= 8;) {
        const std::uint32_t chunk = le(bytes + at + 4, 4);
        const std::size_t body = at + 8;
        // Compared by subtraction, because body + chunk could wrap where size_t has 32 bits.
        if (chunk > size - body) {
            return false;
        }
        if (std::memcmp(bytes + at, "fmt ", 4) == 0 && chunk >= 16) {
            format = le(bytes + body, 2);
            channels = le(bytes + body + 2, 2);
            fileRate = le(bytes + body + 4, 4);
            bits = le(bytes + body + 14, 2);
        } else if (std::memcmp(bytes + at, "data", 4) == 0) {
            data = bytes + body;
            dataSize = chunk;
        }
        // Chunks are padded to an even length, so a body of 5 bytes advances by 6. The last pad
        // may be absent: the check below then stops before size - at can wrap.
        at = body + chunk + (chunk & 1);
        if (at > size) {
            break;
        }
    }
    if (data == nullptr || format != 1 || channels != 1 || (bits != 8 && bits != 16) ||
        fileRate < 1000 || fileRate > 192000) {
        return false;
    }
    const std::size_t width = bits / 8;
    const std::size_t count = dataSize / width;
    auto sample = [&](std::size_t i) -> int {
        const unsigned char* p = data + i * width;
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        return width == 1 ? (p[0] - 128) * 256 : static_cast<Sint16>(le(p, 2));
    };
    // Linear steps between the file's samples, in fixed point.
    const std::uint64_t step = (static_cast<std::uint64_t>(fileRate) << 16) / rate;
    // From 22050 to 44100 the step is 32768, half a sample, so 100 samples give 200.
    const std::size_t outCount = static_cast<std::size_t>(
        (static_cast<std::uint64_t>(count) << 16) / (step == 0 ? 1 : step));
    out->assign(outCount, 0);
    for (std::size_t k = 0; k < outCount; ++k) {
        const std::uint64_t pos = k * step;
        const std::size_t i = static_cast<std::size_t>(pos >> 16);
        const std::int64_t frac = static_cast<std::int64_t>(pos & 0xFFFF);
        // Past the last sample both ends hold its value. With no samples outCount is 0, so count -
        // 1 is not evaluated.
        const std::int64_t a = sample(i < count ? i : count - 1);
        const std::int64_t b = sample(i + 1 < count ? i + 1 : count - 1);
        // In 64 bits: a full swing times the fraction overflows an int.
        (*out)[k] = static_cast<Sint16>(a + (b - a) * frac / 65536);
    }
    return true;
}
