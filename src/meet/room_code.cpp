/*
 * Draws room codes and brings typed ones to the same 32-character alphabet. Drawing spends one
 * random byte on each character; reading passes each character through canonical(), and
 * isRoomCode() is that same reading with its result thrown away.
 */
#include "meet/room_code.h"

#include <cstring>

#include "platform/entropy.h"

namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
static_assert(sizeof kAlphabet - 1 == 32);

bool systemFill(void*, std::uint8_t* out, std::size_t size) {
    return fillFromSystem(out, size);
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
        // The mask also keeps the index inside the alphabet: byte 234 gives 10, the letter A.
        code[k] = kAlphabet[bytes[k] & 31];
    }
    return true;
}

bool readRoomCode(const char typed[kCodeLength], char code[kCodeLength]) {
    for (int k = 0; k < kCodeLength; ++k) {
        // On a refusal `code` is left partly written, so it counts only after true.
        code[k] = canonical(typed[k]);
        if (code[k] == 0) {
            return false;
        }
    }
    return true;
}

bool isRoomCode(const char* typed) {
    char code[kCodeLength];
    // readRoomCode() looks at six characters only: without the length test, a longer text with a
    // valid start would pass.
    return std::strlen(typed) == kCodeLength && readRoomCode(typed, code);
}
