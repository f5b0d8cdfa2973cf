// Every kind of the game's packets and of the lobby's messages, in one table:
// a sample record beside the exact bytes it travels as. Each kind's one
// description must write those bytes, read them back to a record that writes
// them again, and refuse every shorter cut and a byte more, except where the
// kind's last field is the rest of the datagram.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "meet/message.h"
#include "net/protocol.h"
#include "questions/question.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Record = std::variant<Packet, Message>;

constexpr std::uint32_t kSession = 0x0a0b0c0d;
constexpr std::uint32_t kLoopback = 0x0100007f;  // 127.0.0.1 in network order

Bytes write(const Record& r) {
    Bytes out(kMessageMax);
    const std::size_t size = std::holds_alternative<Packet>(r)
                                 ? writePacket(std::get<Packet>(r), out.data())
                                 : writeMessage(std::get<Message>(r), out.data());
    out.resize(size);
    return out;
}

// A block of exactly the datagram's size, so ASan sees any read past it.
Drop read(const Record& kind, Bytes bytes, Record* back) {
    if (std::holds_alternative<Packet>(kind)) {
        *back = Packet{};
        return readPacket(bytes.data(), bytes.size(), &std::get<Packet>(*back));
    }
    *back = Message{};
    return readMessage(bytes.data(), bytes.size(), &std::get<Message>(*back));
}

// Two hexadecimal digits a byte; spaces are for reading.
Bytes bytesOfHex(std::string_view hex) {
    Bytes bytes;
    int value = 0;
    int digits = 0;
    for (const char c : hex) {
        if (c != ' ') {
            value = value * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
            if (++digits % 2 == 0) {
                bytes.push_back(static_cast<std::uint8_t>(value));
                value = 0;
            }
        }
    }
    return bytes;
}

struct Row {
    const char* what;
    Record record;
    const char* hex;  // spaces between fields, for reading
    bool endsWithRest;
};

Packet packet(PacketKind kind) {
    Packet p{};
    p.kind = kind;
    return p;
}

Message message(MessageKind kind) {
    Message m{};
    m.kind = kind;
    return m;
}

// A question record as the question tool writes it.
void oneQuestion(Start* s) {
    Question q{};
    std::memcpy(q.str, "Deux et deux", 12);
    std::memcpy(q.rep1, "trois", 5);
    std::memcpy(q.rep2, "quatre", 6);
    q.goodrep = 2;
    recordOfQuestion(q, s->questions[0]);
    s->questionCount = 1;
}

std::vector<Row> everyKind() {
    std::vector<Row> rows;
    Packet p = packet(PacketKind::kHello);
    p.hello = Hello{makeVersions(0x0102, "b"), 0, 0x00000500, 7};
    rows.push_back({"hello from a guest", p, "01 02 0201 01 62 00000000 00050000 07000000", false});
    p = packet(PacketKind::kStart);
    p.start.session = kSession;
    p.start.seed = 9;
    p.start.inputDelay = 1;
    p.start.levelCount = 1;
    p.start.level[0] = LevelRecord{42, 3};
    oneQuestion(&p.start);
    rows.push_back({"start with a question", p,
                    "02 0d0c0b0a 0900000000000000 01 01 2a03 01"
                    "446575782065742064657578202020202020202020202020202020202020202020"
                    "32 74726f697320 20 717561747265 0a",
                    false});
    p = packet(PacketKind::kInputs);
    p.inputs = Inputs{kSession, 0, 0, {}, 0, 0, 127};
    rows.push_back({"inputs of no tick", p, "03 0d0c0b0a 00000000 00 0000 0000 7f", false});
    p.inputs = Inputs{kSession, 70000, 4, {8, 8, 8, 8}, 69990, 70004, -128};
    rows.push_back({"inputs as one run", p, "03 0d0c0b0a 70110100 84 0408 6611 7411 80", false});
    p = packet(PacketKind::kDigest);
    p.digest = Digest{kSession, 0, 1};
    rows.push_back({"digest", p, "04 0d0c0b0a 00000000 0100000000000000", false});
    p = packet(PacketKind::kEnd);
    p.end = End{kSession, EndReason::kLeft, 0};
    rows.push_back({"end", p, "05 0d0c0b0a 01 00000000", false});
    p = packet(PacketKind::kError);
    p.error = Error{kSession, ErrorCode::kProtocol, 1};
    rows.push_back({"error", p, "06 0d0c0b0a 02 01000000", false});
    p = packet(PacketKind::kRefusal);
    p.refusal = Refused{RefusalReason::kVersion, makeVersions(1, "")};
    rows.push_back({"refusal, no game text", p, "07 02 02 0100 00", false});
    p = packet(PacketKind::kLeave);
    p.leave = Leave{Inputs{kSession, 300, 0, {}, 298, 301, 0}, 300};
    rows.push_back(
        {"leave, nothing to bring", p, "08 0d0c0b0a 2c010000 00 2a01 2d01 00 2c010000", false});

    Message m = message(MessageKind::kOpen);
    m.open = OpenRoom{kLobbyProtocol, makeGameVersion(1, "ab"), Endpoint{kLoopback, 80}};
    rows.push_back({"open", m, "01 01 0100 02 6162 7f000001 5000", false});
    m = message(MessageKind::kOpened);
    std::memcpy(m.code, "ABCDEF", kCodeLength);
    rows.push_back({"opened", m, "02 414243444546", false});
    m = message(MessageKind::kJoin);
    m.join = JoinRoom{
        kLobbyProtocol, makeGameVersion(1, ""), {'a', 'b', 'c', 'd', 'e', 'f'}, Endpoint{0, 0}};
    rows.push_back({"join", m, "03 01 0100 00 616263646566 00000000 0000", false});
    m = message(MessageKind::kRefused);
    m.refused = Refusal::kNoSeat;
    rows.push_back({"refused", m, "04 08", false});
    m = message(MessageKind::kPeer);
    m.peer = PeerAddresses{{kLoopback, 0}, {kLoopback, 1}, {kLoopback, 2}};
    rows.push_back({"peer", m, "05 7f000001 0000 7f000001 0100 7f000001 0200", false});
    m = message(MessageKind::kRelay);
    m.relay.size = 2;
    m.relay.bytes[0] = 0xff;
    rows.push_back({"relay", m, "06 ff00", true});
    m.kind = MessageKind::kRelayed;
    rows.push_back({"relayed", m, "07 ff00", true});
    m.kind = MessageKind::kRelayQuick;
    rows.push_back({"quick relay", m, "0a ff00", true});
    m.kind = MessageKind::kMatchStart;
    rows.push_back({"match start", m, "0d ff00", true});
    m = message(MessageKind::kClosed);
    m.closed = Closing::kHostLeft;
    rows.push_back({"closed", m, "08 01", false});
    rows.push_back({"direct", message(MessageKind::kDirect), "09", false});
    m = message(MessageKind::kWatch);
    m.join = JoinRoom{
        kLobbyProtocol, makeGameVersion(2, "c"), {'Z', 'Z', 'Z', 'Z', 'Z', 'Z'}, Endpoint{}};
    rows.push_back({"watch", m, "0b 01 0200 01 63 5a5a5a5a5a5a", false});
    m = message(MessageKind::kWatching);
    std::memcpy(m.code, "zzzzzz", kCodeLength);
    rows.push_back({"watching", m, "0c 7a7a7a7a7a7a", false});
    m = message(MessageKind::kMatchInputs);
    m.inputs.from = kMatchTicksMax - 1;
    m.inputs.count = 1;
    m.inputs.buttons[0][0] = 3;
    m.inputs.buttons[0][1] = 4;
    rows.push_back({"match inputs, the last tick", m, "0e ffff0100 0100 0304", false});
    m = message(MessageKind::kMatchOver);
    m.ticks = kMatchTicksMax;
    rows.push_back({"match over, the longest", m, "0f 00000200", false});
    m = message(MessageKind::kWatchers);
    m.watchers = 0xffff;
    rows.push_back({"watchers", m, "10 ffff", false});
    return rows;
}

TEST(WireKinds, EachKindWritesItsBytesAndReadsThemBack) {
    for (const Row& row : everyKind()) {
        SCOPED_TRACE(row.what);
        const Bytes bytes = bytesOfHex(row.hex);
        EXPECT_EQ(write(row.record), bytes);
        Record back;
        ASSERT_EQ(read(row.record, bytes, &back), Drop::kNone);
        EXPECT_EQ(write(back), bytes);
    }
}

TEST(WireKinds, EveryCutAndATrailingByteIsRefused) {
    for (const Row& row : everyKind()) {
        SCOPED_TRACE(row.what);
        const Bytes bytes = bytesOfHex(row.hex);
        Record back;
        for (std::size_t size = 1; size < bytes.size(); ++size) {
            const Drop why = read(row.record, Bytes(bytes.begin(), bytes.begin() + size), &back);
            if (row.endsWithRest) {
                // A shorter relay is still a relay; the kind alone carries nothing.
                EXPECT_EQ(why, size == 1 ? Drop::kLength : Drop::kNone) << "cut at " << size;
            } else {
                EXPECT_EQ(why, Drop::kLength) << "cut at " << size;
            }
        }
        Bytes longer = bytes;
        longer.push_back(0);
        EXPECT_EQ(read(row.record, longer, &back), row.endsWithRest ? Drop::kNone : Drop::kLength);
    }
}

// The game's version travels alike in a hello and in an open: its text is
// refused in both when it holds a byte no game writes or runs past its room.
TEST(WireKinds, TheVersionIsCheckedAlikeInBothCodecs) {
    const Row hello = everyKind()[0];  // 01 02 0201 01 62 ...: the text at 5
    const Row open = everyKind()[9];   // 01 01 0100 02 6162 ...: the text at 5
    ASSERT_STREQ(open.what, "open");
    struct Case {
        const char* what;
        std::uint8_t value;
        int at;  // from the text's first byte; -1 is its length
    };
    const Case cases[] = {
        {"a zero byte", 0, 0},
        {"a line break", '\n', 0},
        {"a byte past ASCII", 0xe9, 0},
        {"a text longer than its room", kGameVersionMax + 1, -1},
    };
    for (const Row& row : {hello, open}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(row.what) + ": " + c.what);
            Bytes bytes = bytesOfHex(row.hex);
            bytes[static_cast<std::size_t>(5 + c.at)] = c.value;
            Record back;
            EXPECT_EQ(read(row.record, bytes, &back), Drop::kValue);
        }
    }
    // What the reader refuses the writer will not write.
    Packet p = std::get<Packet>(hello.record);
    p.hello.versions.game[0] = '\x7f';
    EXPECT_TRUE(write(p).empty());
    Message m = std::get<Message>(open.record);
    std::memset(m.open.version.game, 'x', sizeof m.open.version.game);  // no terminator
    EXPECT_TRUE(write(m).empty());
}

}  // namespace
