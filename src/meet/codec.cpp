/*
 * Builds and compares game versions, and reads and writes text fields as a length byte followed by
 * that many characters, with no terminator sent.
 */
#include "meet/codec.h"

GameVersion makeGameVersion(std::uint16_t rules, const char* game) {
    GameVersion v{};
    v.rules = rules;
    // The last byte stays zero from v{}, so a cut text is still terminated.
    std::strncpy(v.game, game, kGameVersionMax);
    return v;
}

bool sameGameVersion(const GameVersion& a, const GameVersion& b) {
    return a.rules == b.rules && std::strncmp(a.game, b.game, sizeof a.game) == 0;
}

bool printable(char c) {
    return c >= 0x20 && c < 0x7f;
}

bool allPrintable(const char* text, std::size_t length) {
    for (std::size_t k = 0; k < length; ++k) {
        if (!printable(text[k])) {
            return false;
        }
    }
    return true;
}

std::size_t FieldReader::text(char* out, std::size_t room) {
    std::memset(out, 0, room);
    std::uint8_t length = 0;
    number(length);
    // Room for the terminator is required: with 16 bytes, a length of 15 passes and 16 is refused.
    if (!check(length < room, Drop::kValue)) {
        return 0;
    }
    bytes(out, length);
    return length;
}

std::size_t FieldWriter::text(const char* s, std::size_t room) {
    // Without a terminator within room this yields room itself, which the check refuses.
    const std::size_t length = strnlen(s, room);
    if (check(length < room, Drop::kValue)) {
        out.byte(static_cast<std::uint32_t>(length));
        out.put(s, length);
    }
    return length;
}
