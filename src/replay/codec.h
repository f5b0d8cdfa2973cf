#pragma once
// The replay file's building blocks, written and read by one codec: single
// bytes, unsigned varints (7 bits a byte, low first, at most 32 bits),
// zigzag varints for signed numbers, little-endian numbers and strings of at
// most 255 bytes behind their length. The reader trusts nothing: reading past
// the end or a varint beyond 32 bits marks it bad and yields 0 from then on.

#include <cstddef>
#include <cstdint>

// The events that follow a replay's header, each a varint (ticks since the
// previous event << kKindBits | kind) and its payload.
enum EventKind : std::uint32_t {
    kEventInput = 0,  // two bytes: the buttons of player 0, then of player 1
    kEventEnd = 1,    // how the match ended (a byte), then the digest (8 bytes)
};
constexpr int kKindBits = 3;

struct ByteWriter {
    std::uint8_t* bytes;
    std::size_t capacity;
    std::size_t size;
    bool overflow;  // ran out of room: the rest was dropped

    void put(const void* data, std::size_t n);
    void byte(std::uint32_t b);
    void varint(std::uint32_t v);
    void zigzag(int v);
    void little(std::uint64_t v, int count);
    void string(const char* s);  // cut to 255 bytes
};

struct ByteReader {
    const std::uint8_t* at;
    const std::uint8_t* end;
    bool bad;

    std::uint32_t byte();
    std::uint32_t varint();
    int zigzag();
    std::uint64_t little(int count);
    // Exactly n bytes into out, or bad.
    void take(void* out, std::size_t n);
    // A length-prefixed string into `out`, which holds `room` bytes; a NUL
    // inside it or a length past `room` - 1 is bad.
    void string(char* out, std::size_t room);
};
