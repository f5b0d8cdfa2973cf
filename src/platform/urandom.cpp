// /dev/urandom, every build's (platform/entropy.h).

#include <cstdio>

#include "platform/entropy.h"

bool fillFromUrandom(std::uint8_t* out, std::size_t size) {
    std::FILE* urandom = std::fopen("/dev/urandom", "rb");
    if (urandom == nullptr) {
        return false;
    }
    // A short read counts as a failure, and `out` may then be partly overwritten.
    const bool whole = std::fread(out, 1, size, urandom) == size;
    std::fclose(urandom);
    return whole;
}
