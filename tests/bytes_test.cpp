// The byte writer and reader the replay file and the packets share: what one
// writes the other reads back, and neither goes past its room.

#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Writes every kind of field, then reads them back.
void writeAll(ByteWriter* w) {
    w->byte(0xab);
    w->varint(300);
    w->varint(0xffffffffu);
    w->zigzag(-3);
    w->little(0x0102030405060708ULL, 8);
    w->string("lv/lv1");
    w->put("xyz", 3);
}

TEST(Bytes, WhatIsWrittenReadsBack) {
    std::uint8_t bytes[64];
    ByteWriter w{bytes, sizeof bytes, 0, false};
    writeAll(&w);
    ASSERT_FALSE(w.overflow);
    // 1 + 2 + 5 + 1 + 8 + 7 + 3: the varints' lengths are part of the file format.
    EXPECT_EQ(w.size, 27u);
    ByteReader r{bytes, bytes + w.size, false};
    EXPECT_EQ(r.byte(), 0xabu);
    EXPECT_EQ(r.varint(), 300u);
    EXPECT_EQ(r.varint(), 0xffffffffu);
    EXPECT_EQ(r.zigzag(), -3);
    EXPECT_EQ(r.little(8), 0x0102030405060708ULL);
    char name[16];
    r.string(name, sizeof name);
    EXPECT_STREQ(name, "lv/lv1");
    char tail[3];
    r.take(tail, 3);
    EXPECT_EQ(std::memcmp(tail, "xyz", 3), 0);
    EXPECT_TRUE(r.done());
}

// At every capacity short of the whole, the writer stops where its room ends,
// says so, and leaves the bytes past it alone.
TEST(Bytes, AWriterWithoutRoomOverflowsInsteadOfWritingPast) {
    for (std::size_t capacity = 0; capacity < 27; ++capacity) {
        SCOPED_TRACE(capacity);
        std::uint8_t bytes[64];
        std::memset(bytes, 0xee, sizeof bytes);
        ByteWriter w{bytes, capacity, 0, false};
        writeAll(&w);
        EXPECT_TRUE(w.overflow);
        EXPECT_LE(w.size, capacity);
        for (std::size_t k = capacity; k < sizeof bytes; ++k) {
            ASSERT_EQ(bytes[k], 0xee) << "byte " << k;
        }
    }
}

// Reading past the end, or a varint beyond 32 bits, marks the reader bad for
// good: every read after it yields 0.
TEST(Bytes, AReaderPastItsEndOrOnABadVarintIsBad) {
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(ByteReader*)> read;
    };
    const Case cases[] = {
        {"a byte past the end", "", [](ByteReader* r) { r->byte(); }},
        {"a number cut short", std::string("\x01\x02\x03", 3), [](ByteReader* r) { r->little(4); }},
        {"a varint cut short", "\x80", [](ByteReader* r) { r->varint(); }},
        {"a varint of 33 bits", std::string("\xff\xff\xff\xff\x1f", 5),
         [](ByteReader* r) { r->varint(); }},
        {"a varint of six bytes", std::string("\x80\x80\x80\x80\x80\x01", 6),
         [](ByteReader* r) { r->varint(); }},
        {"a string longer than its room", std::string("\x05hello", 6),
         [](ByteReader* r) {
             char out[5];
             r->string(out, sizeof out);
         }},
        {"a string holding a NUL", std::string("\x02a\0", 3),
         [](ByteReader* r) {
             char out[8];
             r->string(out, sizeof out);
         }},
        {"bytes past the end", "ab",
         [](ByteReader* r) {
             char out[3];
             r->take(out, sizeof out);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.bytes + std::string("\x07\x07", 2);  // read after it: must yield 0
        const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data());
        ByteReader r{at, at + c.bytes.size(), false};
        c.read(&r);
        EXPECT_TRUE(r.bad);
        EXPECT_FALSE(r.done());
        r.end = at + bytes.size();
        EXPECT_EQ(r.byte(), 0u);
    }
}

}  // namespace
