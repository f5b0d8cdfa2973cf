// The desktop's randomness (platform/entropy.h).

#include "platform/entropy.h"

#include <sys/random.h>

// An interrupted or failed call ends the loop, and the fallback then refills the whole buffer from
// its start, not just the missing tail.
bool fillFromSystem(std::uint8_t* out, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = getrandom(out + got, size - got, 0);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return got == size || fillFromUrandom(out, size);
}
