// The lobby's messages byte for byte: each kind written from a record gives
// the bytes pinned here and reads back to the same record; cut, lengthened
// or out-of-range versions of them are refused with their reason.

#include "meet/message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Written low byte first, this gives 127, 0, 0, 1, the order the pinned rows show.
constexpr std::uint32_t kLoopback = 0x0100007f;  // 127.0.0.1 in network order, as ENet keeps it

Message openMessage() {
    Message m{};
    m.kind = MessageKind::kOpen;
    // The two bytes of 0x0203 differ on purpose of the check: low byte first they come out as 3,
    // 2, so a swapped order fails. The port 0x6d38 is 27960, written as 0x38, 0x6d.
    m.open = OpenRoom{kLobbyProtocol, makeGameVersion(0x0203, "1.1"), {kLoopback, 0x6d38}};
    return m;
}

Message joinMessage() {
    Message m{};
    m.kind = MessageKind::kJoin;
    m.join.protocol = kLobbyProtocol;
    m.join.version = makeGameVersion(7, "v");
    // Copies exactly kCodeLength characters without a terminator. The pinned row keeps them in
    // lower case, so writing does not change a code's case.
    std::memcpy(m.join.code, "7kx2qd", kCodeLength);
    m.join.local = Endpoint{kLoopback, 27960};
    return m;
}

// Shares the join's fields, but its pinned row ends after the code: the local endpoint set here is
// not written for this kind.
Message watchMessage() {
    Message m = joinMessage();
    m.kind = MessageKind::kWatch;
    return m;
}

// The buttons go out row by row, so these four values become 1, 2, 0x40, 0. Before them come the
// start in four bytes (2, 1, 0, 0) and the count in two (2, 0).
Message inputsMessage() {
    Message m{};
    m.kind = MessageKind::kMatchInputs;
    m.inputs.from = 0x0102;
    m.inputs.count = 2;
    m.inputs.buttons[0][0] = 1;
    m.inputs.buttons[0][1] = 2;
    m.inputs.buttons[1][0] = 0x40;
    m.inputs.buttons[1][1] = 0;
    return m;
}

// The copy checks no bound, so the payload must fit relay.bytes. An empty payload is allowed here
// and leaves the size at zero, which the writer's test uses.
Message relayMessage(MessageKind kind, Bytes payload) {
    Message m{};
    m.kind = kind;
    m.relay.size = static_cast<std::uint16_t>(payload.size());
    std::copy(payload.begin(), payload.end(), m.relay.bytes);
    return m;
}

// A kind without a branch, such as kDirect, keeps only its kind and is written as a single byte.
Message simple(MessageKind kind) {
    Message m{};
    m.kind = kind;
    if (kind == MessageKind::kRefused) {
        m.refused = Refusal::kRoomTaken;
    } else if (kind == MessageKind::kClosed) {
        m.closed = Closing::kExpired;
    } else if (kind == MessageKind::kOpened) {
        std::memcpy(m.code, "7KX2QD", kCodeLength);
    } else if (kind == MessageKind::kWatching) {
        std::memcpy(m.code, "7KX2QD", kCodeLength);
    } else if (kind == MessageKind::kMatchOver) {
        m.ticks = 0x4650;
    } else if (kind == MessageKind::kWatchers) {
        m.watchers = 32;
    } else if (kind == MessageKind::kPeer) {
        // The three endpoints differ in every address and port, so writing two of them in the
        // wrong order changes the bytes. 0x0101a8c0 comes out as 192, 168, 1, 1.
        m.peer = PeerAddresses{{0x04030201, 0x1234}, {0x0101a8c0, 27960}, {0x08070605, 80}};
    }
    return m;
}

// A message the writer refuses has size 0 and gives an empty vector, which is how the tests below
// recognise a refusal.
Bytes written(const Message& m) {
    std::uint8_t out[kMessageMax];
    const std::size_t size = writeMessage(m, out);
    return Bytes(out, out + size);
}

struct Pinned {
    const char* what;
    Message message;
    Bytes bytes;
};

// The first byte of each row is the kind's number on the wire. A new kind needs a row here to have
// its layout pinned.
std::vector<Pinned> pinned() {
    return {
        {"open", openMessage(), {1, 1, 0x03, 0x02, 3, '1', '.', '1', 127, 0, 0, 1, 0x38, 0x6d}},
        {"opened", simple(MessageKind::kOpened), {2, '7', 'K', 'X', '2', 'Q', 'D'}},
        {"join",
         joinMessage(),
         {3, 1, 7, 0, 1, 'v', '7', 'k', 'x', '2', 'q', 'd', 127, 0, 0, 1, 0x38, 0x6d}},
        {"refused", simple(MessageKind::kRefused), {4, 2}},
        {"peer",
         simple(MessageKind::kPeer),
         {5, 1, 2, 3, 4, 0x34, 0x12, 192, 168, 1, 1, 0x38, 0x6d, 5, 6, 7, 8, 80, 0}},
        {"relay", relayMessage(MessageKind::kRelay, {9, 0, 255}), {6, 9, 0, 255}},
        {"relayed", relayMessage(MessageKind::kRelayed, {3}), {7, 3}},
        {"quick relay", relayMessage(MessageKind::kRelayQuick, {1, 2}), {10, 1, 2}},
        {"closed", simple(MessageKind::kClosed), {8, 3}},
        {"direct", simple(MessageKind::kDirect), {9}},
        {"watch", watchMessage(), {11, 1, 7, 0, 1, 'v', '7', 'k', 'x', '2', 'q', 'd'}},
        {"watching", simple(MessageKind::kWatching), {12, '7', 'K', 'X', '2', 'Q', 'D'}},
        {"match start", relayMessage(MessageKind::kMatchStart, {2, 5}), {13, 2, 5}},
        {"match inputs", inputsMessage(), {14, 2, 1, 0, 0, 2, 0, 1, 2, 0x40, 0}},
        {"match over", simple(MessageKind::kMatchOver), {15, 0x50, 0x46, 0, 0}},
        {"watchers", simple(MessageKind::kWatchers), {16, 32, 0}},
    };
}

TEST(LobbyMessage, EachKindWritesItsPinnedBytesAndReadsBackTheSame) {
    for (const Pinned& p : pinned()) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(written(p.message), p.bytes);
        Message back{};
        // Asserted rather than expected, as a failed read leaves nothing worth writing back.
        ASSERT_EQ(readMessage(p.bytes.data(), p.bytes.size(), &back), Malformed::kNone);
        // Compares the bytes written again instead of the records, so a field that a kind does not
        // write, like the watch's local endpoint, plays no part.
        EXPECT_EQ(written(back), p.bytes);
        // One byte short or one too many is refused as a length; a relay's
        // payload is the rest of the message, whatever its length.
        if (p.bytes[0] != 6 && p.bytes[0] != 7 && p.bytes[0] != 10 && p.bytes[0] != 13) {
            Bytes longer = p.bytes;
            longer.push_back(0);
            EXPECT_EQ(readMessage(longer.data(), longer.size(), &back), Malformed::kLength);
            // For the one-byte direct message this passes a size of 0, which must also be refused
            // as a length.
            EXPECT_EQ(readMessage(p.bytes.data(), p.bytes.size() - 1, &back), Malformed::kLength);
        }
    }
}

TEST(LobbyMessage, RefusesWhatNoGameOrServerWouldSend) {
    struct Case {
        const char* what;
        Bytes bytes;
        Malformed why;
    };
    Bytes oversized(kMessageMax + 1, 1);
    oversized[0] = 6;
    // The length byte claims 16 characters, and 16 characters plus six bytes of endpoint do
    // follow. The size agrees with the claim, so only the text's length is left to refuse, as
    // kValue.
    Bytes tooLong = {1, 1, 0, 0, 16};
    tooLong.resize(tooLong.size() + 16 + 6, 'a');
    // Exactly kMessageMax bytes must pass where one more is refused, which pins the limit from
    // both sides.
    Bytes largest(kMessageMax, 1);
    largest[0] = 6;
    // Where a row has two faults, the reason shows which check comes first. The count bytes 0xe1,
    // 1 mean 481 inputs with none following, yet the answer is kValue: the count is judged before
    // the length. A count of 2 needs four button bytes, so three give kLength.
    const Case cases[] = {
        {"empty", {}, Malformed::kLength},
        {"no such kind", {0}, Malformed::kKind},
        {"kind past the last", {17}, Malformed::kKind},
        {"refusal none", {4, 0}, Malformed::kValue},
        {"refusal past the last", {4, 9}, Malformed::kValue},
        {"no inputs", {14, 0, 0, 0, 0, 0, 0}, Malformed::kValue},
        {"more inputs than a message holds", {14, 0, 0, 0, 0, 0xe1, 1}, Malformed::kValue},
        {"inputs fewer than their count", {14, 0, 0, 0, 0, 2, 0, 1, 2}, Malformed::kLength},
        {"inputs past the longest match",
         {14, 0xff, 0xff, 1, 0, 2, 0, 1, 2, 3, 4},
         Malformed::kValue},
        {"match over past the longest match", {15, 1, 0, 2, 0}, Malformed::kValue},
        {"empty match start", {13}, Malformed::kLength},
        {"closing past the last", {8, 4}, Malformed::kValue},
        {"version text too long", tooLong, Malformed::kValue},
        {"version text not printable",
         {1, 1, 0, 0, 1, '\n', 127, 0, 0, 1, 0, 0},
         Malformed::kValue},
        {"code not printable", {2, '7', 'K', 0, '2', 'Q', 'D'}, Malformed::kValue},
        {"empty relay", {6}, Malformed::kLength},
        {"relay over a datagram", oversized, Malformed::kLength},
        {"largest relay", largest, Malformed::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Message m{};
        // An empty vector's data() may be null, so the reader has to look at the size before it
        // touches the bytes.
        EXPECT_EQ(readMessage(c.bytes.data(), c.bytes.size(), &m), c.why);
    }
}

// Each message starts out valid and has one field spoiled, so a refusal can only come from that
// field.
TEST(LobbyMessage, TheWriterRefusesFieldsTheReaderWould) {
    Message bad = simple(MessageKind::kRefused);
    bad.refused = Refusal::kNone;
    EXPECT_TRUE(written(bad).empty());
    Message code = simple(MessageKind::kOpened);
    code.code[2] = '\t';
    EXPECT_TRUE(written(code).empty());
    Message relay = relayMessage(MessageKind::kRelay, {});
    EXPECT_TRUE(written(relay).empty());
    // Only the size is raised and no payload is added, so the writer has to refuse on the size
    // alone.
    relay.relay.size = kRelayMax + 1;
    EXPECT_TRUE(written(relay).empty());
}

}  // namespace
