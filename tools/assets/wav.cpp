#include "wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

void put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
    for (int b = 0; b < 4; ++b) {
        out += static_cast<char>((v >> (8 * b)) & 0xFF);
    }
}

}  // namespace

bool saveWav(const std::string& path, const std::vector<float>& samples, double peak) {
    float loudest = 0;
    for (const float s : samples) {
        loudest = std::max(loudest, std::abs(s));
    }
    const double norm = loudest > 0 ? peak * 32767 / loudest : 0;

    std::string wav;
    const auto dataBytes = static_cast<std::uint32_t>(2 * samples.size());
    wav += "RIFF";
    put32(wav, 36 + dataBytes);
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, 1);  // PCM
    put16(wav, 1);  // mono
    put32(wav, kSoundRate);
    put32(wav, 2 * kSoundRate);
    put16(wav, 2);
    put16(wav, 16);
    wav += "data";
    put32(wav, dataBytes);
    for (const float s : samples) {
        put16(wav, static_cast<std::uint16_t>(std::lround(s * norm)));
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(wav.data(), 1, wav.size(), f) == wav.size();
    return std::fclose(f) == 0 && ok;
}
