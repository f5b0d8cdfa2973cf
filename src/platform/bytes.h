#pragma once
// Bytes in a buffer, written and read field by field: the replay file and the
// network's packets share them. Numbers are little-endian, or unsigned varints
// (7 bits a byte, low first, at most 32 bits), or zigzag varints for signed
// ones; a string is at most 255 bytes behind its length.
//
// Both sides check their room: a writer that would run past its capacity
// writes nothing more and says so in `overflow`; a reader that would read past
// its end, or meets a varint beyond 32 bits, marks itself bad and yields 0
// from then on. What is read is never trusted. No SDL here.

#include <cstddef>
#include <cstdint>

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
    // Exactly n bytes into out, or bad (and out zeroed).
    void take(void* out, std::size_t n);
    // A length-prefixed string into `out`, which holds `room` bytes; a NUL
    // inside it or a length past `room` - 1 is bad.
    void string(char* out, std::size_t room);
    // Whether every byte was read, and nothing past the end.
    bool done() const { return !bad && at == end; }
};
