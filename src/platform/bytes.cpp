/*
 * Writes and reads fields one after another in a byte buffer. Every write ends in put, and every
 * read in byte or take, which check the room left. The first failure sticks, so a caller can go
 * through a whole record and test overflow or bad once at the end.
 */
#include "platform/bytes.h"

#include <cstring>

void ByteWriter::put(const void* data, std::size_t n) {
    // Needs size <= capacity on entry, so that the subtraction cannot wrap. Data that does not fit
    // is dropped whole.
    if (overflow || n > capacity - size) {
        overflow = true;
        return;
    }
    std::memcpy(bytes + size, data, n);
    size += n;
}

void ByteWriter::byte(std::uint32_t b) {
    const auto one = static_cast<std::uint8_t>(b);
    put(&one, 1);
}

void ByteWriter::varint(std::uint32_t v) {
    // The high bit marks that more bytes follow: 300 is written as 0xAC 0x02.
    while (v >= 0x80) {
        byte((v & 0x7F) | 0x80);
        v >>= 7;
    }
    byte(v);
}

void ByteWriter::zigzag(int v) {
    // 0, -1, 1, -2 become 0, 1, 2, 3. Adding 1 before negating keeps INT_MIN from overflowing.
    varint(v < 0 ? (static_cast<std::uint32_t>(-(v + 1)) << 1) | 1
                 : static_cast<std::uint32_t>(v) << 1);
}

void ByteWriter::little(std::uint64_t v, int count) {
    for (int k = 0; k < count; ++k) {
        byte(static_cast<std::uint32_t>(v >> (8 * k)) & 0xFF);
    }
}

void ByteWriter::string(const char* s) {
    std::size_t n = std::strlen(s);
    if (n > 255) {
        n = 255;
    }
    byte(static_cast<std::uint32_t>(n));
    put(s, n);
}

std::uint32_t ByteReader::byte() {
    if (bad || at >= end) {
        bad = true;
        return 0;
    }
    return *at++;
}

std::uint32_t ByteReader::varint() {
    std::uint32_t v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const std::uint32_t b = byte();
        // The fifth byte has only 4 bits left to give, so a larger value, or a continuation bit,
        // is refused.
        if (shift == 28 && b > 0x0F) {
            bad = true;  // beyond 32 bits
        }
        if (bad) {
            return 0;
        }
        v |= (b & 0x7F) << shift;
        if ((b & 0x80) == 0) {
            return v;
        }
    }
    bad = true;
    return 0;
}

int ByteReader::zigzag() {
    const std::uint32_t v = varint();
    return (v & 1) != 0 ? -static_cast<int>(v >> 1) - 1 : static_cast<int>(v >> 1);
}

std::uint64_t ByteReader::little(int count) {
    std::uint64_t v = 0;
    for (int k = 0; k < count; ++k) {
        v |= static_cast<std::uint64_t>(byte()) << (8 * k);
    }
    // A read that failed midway has left its first bytes in v, so they are discarded.
    return bad ? 0 : v;
}

void ByteReader::take(void* out, std::size_t n) {
    if (bad || static_cast<std::size_t>(end - at) < n) {
        bad = true;
        std::memset(out, 0, n);
        return;
    }
    std::memcpy(out, at, n);
    at += n;
}

void ByteReader::string(char* out, std::size_t room) {
    const std::uint32_t n = byte();
    // n == room is refused too, as the closing NUL needs a byte. room must be at least 1, because
    // the failure path writes out[0].
    if (bad || n >= room) {
        bad = true;
        out[0] = '\0';
        return;
    }
    take(out, n);
    out[bad ? 0 : n] = '\0';
    if (std::memchr(out, '\0', n) != nullptr) {
        bad = true;  // a name never holds a NUL
    }
}
