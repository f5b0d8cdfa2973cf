/*
 * Fills a 64-bit seed from getentropy, or else from the clock's seconds shifted above the process
 * id.
 */
#include "platform/seed.h"

#include <unistd.h>

#include <ctime>

std::uint64_t freshSeed() {
    std::uint64_t seed = 0;
    if (getentropy(&seed, sizeof seed) == 0) {
        return seed;
    }
    return static_cast<std::uint64_t>(time(nullptr)) << 20 ^ static_cast<std::uint64_t>(getpid());
}
