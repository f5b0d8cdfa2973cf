// The page's randomness (platform/entropy.h): no getrandom, and its
// /dev/urandom is the browser's.

#include "platform/entropy.h"

bool fillFromSystem(std::uint8_t* out, std::size_t size) {
    return fillFromUrandom(out, size);
}
