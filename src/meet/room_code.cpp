#include "meet/room_code.h"

#ifndef __EMSCRIPTEN__
#include <sys/random.h>
#endif

#include <cstdio>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
static_assert(sizeof kAlphabet - 1 == 32);

bool systemFill(void*, std::uint8_t* out, std::size_t size) {
    std::size_t got = 0;
#ifndef __EMSCRIPTEN__  // the page has no getrandom: its /dev/urandom is the browser's
    while (got < size) {
        const ssize_t n = getrandom(out + got, size - got, 0);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
#endif
    if (got == size) {
        return true;
    }
    std::FILE* urandom = std::fopen("/dev/urandom", "rb");
    if (urandom == nullptr) {
        return false;
    }
    const bool whole = std::fread(out, 1, size, urandom) == size;
    std::fclose(urandom);
    return whole;
}

// The character's upper-case form with look-alikes replaced, or 0.
char canonical(char c) {
    if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
    }
    if (c == 'I' || c == 'L') {
        return '1';
    }
    if (c == 'O') {
        return '0';
    }
    for (const char* a = kAlphabet; *a != '\0'; ++a) {
        if (*a == c) {
            return c;
        }
    }
    return 0;
}

}  // namespace

RandomSource systemRandom() {
    return RandomSource{systemFill, nullptr};
}

bool drawRoomCode(RandomSource source, char code[kCodeLength]) {
    std::uint8_t bytes[kCodeLength];
    if (!source.fill(source.context, bytes, sizeof bytes)) {
        return false;
    }
    // 256 is a multiple of 32: the low five bits of a byte are uniform.
    for (int k = 0; k < kCodeLength; ++k) {
        code[k] = kAlphabet[bytes[k] & 31];
    }
    return true;
}

bool readRoomCode(const char typed[kCodeLength], char code[kCodeLength]) {
    for (int k = 0; k < kCodeLength; ++k) {
        code[k] = canonical(typed[k]);
        if (code[k] == 0) {
            return false;
        }
    }
    return true;
}

bool isRoomCode(const char* typed) {
    char code[kCodeLength];
    return std::strlen(typed) == kCodeLength && readRoomCode(typed, code);
}
