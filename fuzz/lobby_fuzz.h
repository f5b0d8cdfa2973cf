#pragma once
// What the lobby server's fuzz targets share: a check that aborts, so the
// fuzzer keeps the input, and codes from a counter, so the fuzzer's joins can
// hit the rooms' codes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

inline void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

inline bool countingFill(void* context, std::uint8_t* out, std::size_t size) {
    auto* next = static_cast<std::uint8_t*>(context);
    for (std::size_t k = 0; k < size; ++k) {
        out[k] = static_cast<std::uint8_t>(*next / 4);
    }
    ++*next;
    return true;
}
