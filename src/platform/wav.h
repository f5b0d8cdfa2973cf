#pragma once
// A PCM WAV read from its bytes into 16-bit mono samples at a given rate.
// The desktop has SDL's reader and converter; the browser's SDL has neither,
// so the page's sounds (8 or 16 bits, mono, any rate) come through here. The
// bytes come from a file: every read is bounds-checked.

#include <SDL.h>

#include <cstddef>
#include <vector>

// False when the bytes are not such a WAV.
bool decodeWav(const unsigned char* bytes, std::size_t size, int rate, std::vector<Sint16>* out);
