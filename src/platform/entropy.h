#pragma once
// The system's randomness, for what must not be guessed (a room's code):
// the desktop's getrandom(), else /dev/urandom (platform/entropy.cpp); the
// page's /dev/urandom, which is the browser's (platform/entropy_web.cpp).
// Without SDL: the lobby server draws its codes from it too.

#include <cstddef>
#include <cstdint>

// Fills out[0, size) from the system; false when it cannot all be filled.
bool fillFromSystem(std::uint8_t* out, std::size_t size);

// /dev/urandom alone, the other way every build falls back on.
bool fillFromUrandom(std::uint8_t* out, std::size_t size);
