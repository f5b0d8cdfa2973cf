// The packet codec: what the writer writes the reader reads back, and every
// malformed datagram is refused with its reason.

#include "net/protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "questions/question_text.h"

namespace {

// Two questions as the tool writes them, hyphens and an apostrophe in one:
// the guest checks every record of a start.
std::string questionRecords() {
    std::string records;
    std::vector<QuestionProblem> problems;
    // The two records put the right answer in different places, second for Tokyo and first for
    // Rennes, so a start that alternates them carries both cases.
    const bool ok = compileQuestions(
        "Quelle est la capitale du Japon\n- Pekin\n* Tokyo\n"
        "Chef-lieu de l'Ille-et-Vilaine\n* Rennes\n- Vitre\n",
        &records, &problems);
    // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot stand in a
    // function that returns a string.
    EXPECT_TRUE(ok);
    return records;
}

Packet hello() {
    Packet p{};
    p.kind = PacketKind::kHello;
    p.hello = Hello{makeVersions(3, "1.1.0"), 0xdeadbeef, 123456, 654321};
    return p;
}

// The largest start: every level record and every question.
Packet start() {
    Packet p{};
    p.kind = PacketKind::kStart;
    p.start.session = 77;
    p.start.seed = 0x0123456789abcdefULL;
    // The top of the accepted range: the refusal cases below show 0 and 5 turned away.
    p.start.inputDelay = 4;
    p.start.levelCount = kLevelRecordMax;
    for (int k = 0; k < kLevelRecordMax; ++k) {
        // The modulo keeps type and cell under 100, the first value the reader refuses. Record 15
        // becomes type 15, cell 105 % 100 = 5.
        p.start.level[k] = LevelRecord{static_cast<std::uint8_t>(k % 100),
                                       static_cast<std::uint8_t>((k * 7) % 100)};
    }
    const std::string records = questionRecords();
    p.start.questionCount = kMatchQuestionMax;
    for (int k = 0; k < kMatchQuestionMax; ++k) {
        // Even slots take the first record and odd slots the second, so a reader that mixed up
        // neighbouring questions would be caught by the comparison.
        std::memcpy(p.start.questions[k], records.data() + (k % 2) * kQuestionBytes,
                    kQuestionBytes);
    }
    return p;
}

// Inputs near a 16-bit wrap of the tick, so the widened ack and sender tick
// cross it.
Packet inputs(bool held) {
    Packet p{};
    p.kind = PacketKind::kInputs;
    p.inputs.session = 9;
    // With 64 inputs the packet covers ticks 65530 to 65593. The ack 65540 travels as 4 and the
    // sender tick 65590 as 54, so the reader has to restore the lost 65536 from the first tick.
    p.inputs.firstTick = 65530;
    p.inputs.count = kInputsPerPacketMax;
    for (int k = 0; k < kInputsPerPacketMax; ++k) {
        // Held buttons change every 20 ticks, giving runs of 20, 20, 20 and 4. The other pattern
        // moves by 37 modulo 256 at each tick, so no two neighbours are equal and runs would
        // double its size.
        p.inputs.buttons[k] = static_cast<std::uint8_t>(held ? 0x11 * (k / 20) : k * 37);
    }
    p.inputs.ack = 65540;
    p.inputs.senderTick = 65590;
    p.inputs.advantage = -5;
    return p;
}

// The order matters: the out-of-range test picks the digest, end, refusal and leave by their index
// here. Add new packets at the end, or update those indexes.
std::vector<Packet> everyKind() {
    std::vector<Packet> all{hello(), start(), inputs(false), inputs(true)};
    Packet p{};
    p.kind = PacketKind::kDigest;
    p.digest = Digest{5, 3000, 0xfedcba9876543210ULL};
    all.push_back(p);
    p.kind = PacketKind::kEnd;
    p.end = End{5, EndReason::kTimedOut, 17999};
    all.push_back(p);
    p.kind = PacketKind::kError;
    p.error = Error{5, ErrorCode::kDesync, 60};
    all.push_back(p);
    p.kind = PacketKind::kRefusal;
    p.refusal = Refused{RefusalReason::kVersion, makeVersions(2, "1.0.9-rc1")};
    all.push_back(p);
    p = inputs(false);
    p.kind = PacketKind::kLeave;
    // The inputs end at tick 65593 and the last tick is 65597. A leave may name a tick beyond its
    // inputs, but is refused when its inputs run past that tick.
    p.leave = Leave{p.inputs, p.inputs.firstTick + p.inputs.count + 3};
    all.push_back(p);
    return all;
}

std::vector<std::uint8_t> bytesOf(const Packet& p) {
    std::vector<std::uint8_t> out(kPacketMax);
    // The buffer starts at the largest size and shrinks to what was written. The writer returns 0
    // for a packet it refuses, so a refusal shows up as an empty vector.
    out.resize(writePacket(p, out.data()));
    return out;
}

Drop readBytes(const std::vector<std::uint8_t>& bytes, Packet* out) {
    // A block of exactly the datagram's size, so ASan sees any read past it.
    std::vector<std::uint8_t> copy(bytes);
    return readPacket(copy.data(), copy.size(), out);
}

// The counts are compared before the buttons, so memcmp sees the same length on both sides.
// Buttons past the count do not travel and are left out of the comparison.
bool sameInputs(const Inputs& a, const Inputs& b) {
    return a.session == b.session && a.firstTick == b.firstTick && a.count == b.count &&
           std::memcmp(a.buttons, b.buttons, a.count) == 0 && a.ack == b.ack &&
           a.senderTick == b.senderTick && a.advantage == b.advantage;
}

// Only the kind of the first packet selects the body, so callers must check separately that both
// kinds agree. A start is compared over its whole arrays, unused slots included: both packets have
// to be zeroed before they are filled.
bool sameBody(const Packet& a, const Packet& b) {
    switch (a.kind) {
        case PacketKind::kHello:
            return sameVersions(a.hello.versions, b.hello.versions) &&
                   a.hello.session == b.hello.session && a.hello.probe == b.hello.probe &&
                   a.hello.echo == b.hello.echo;
        case PacketKind::kStart:
            return a.start.session == b.start.session && a.start.seed == b.start.seed &&
                   a.start.inputDelay == b.start.inputDelay &&
                   a.start.levelCount == b.start.levelCount &&
                   std::memcmp(a.start.level, b.start.level, sizeof a.start.level) == 0 &&
                   a.start.questionCount == b.start.questionCount &&
                   std::memcmp(a.start.questions, b.start.questions, sizeof a.start.questions) == 0;
        case PacketKind::kInputs:
            return sameInputs(a.inputs, b.inputs);
        case PacketKind::kLeave:
            return sameInputs(a.leave.inputs, b.leave.inputs) &&
                   a.leave.lastTick == b.leave.lastTick;
        case PacketKind::kDigest:
            return std::memcmp(&a.digest, &b.digest, sizeof a.digest) == 0;
        case PacketKind::kEnd:
            return a.end.session == b.end.session && a.end.reason == b.end.reason &&
                   a.end.tick == b.end.tick;
        case PacketKind::kError:
            return a.error.session == b.error.session && a.error.code == b.error.code &&
                   a.error.tick == b.error.tick;
        case PacketKind::kRefusal:
            return a.refusal.reason == b.refusal.reason &&
                   sameVersions(a.refusal.versions, b.refusal.versions);
    }
    // Reached only when the kind is none of the enumerators. Without a default label, the compiler
    // can warn when a new kind has no case here.
    return false;
}

TEST(Protocol, EveryKindReadsBackAsWrittenAndFitsADatagram) {
    for (const Packet& p : everyKind()) {
        SCOPED_TRACE(static_cast<int>(p.kind));
        const std::vector<std::uint8_t> bytes = bytesOf(p);
        ASSERT_GT(bytes.size(), 0u);
        EXPECT_LT(bytes.size(), 508u);
        Packet back{};
        // Fatal, since the fields of a refused packet say nothing worth comparing.
        ASSERT_EQ(readBytes(bytes, &back), Drop::kNone);
        EXPECT_EQ(back.kind, p.kind);
        EXPECT_TRUE(sameBody(p, back));
    }
}

std::string hexOf(const std::vector<std::uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

std::vector<std::uint8_t> bytesOfHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    // Writing the bound as k + 1 keeps the unsigned arithmetic from wrapping on an empty string,
    // and leaves out a lone last digit.
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(k, 2), nullptr, 16)));
    }
    return bytes;
}

// One packet of each kind, small and fixed, beside the exact bytes it travels
// as. A failure here is a change of the wire format: it goes with a new
// kProtocolVersion (the hello's and the refusal's second byte), so two games
// that would read each other's packets differently refuse to play.
struct Pinned {
    const char* what;
    Packet packet;
    const char* hex;  // spaces between fields, for reading
};

std::vector<Pinned> pinnedPackets() {
    constexpr std::uint32_t kSession = 0x0a0b0c0d;
    std::vector<Pinned> rows;
    Packet p{};
    p.kind = PacketKind::kHello;
    p.hello = Hello{makeVersions(3, "1.1"), 0x01020304, 0x0a0b0c0d, 0x11223344};
    // Numbers travel low byte first and text behind its length: level version 3 is 0300, then 03
    // announces the three characters 31 2e 31. The 02 after the kind is the protocol version.
    rows.push_back({"hello", p, "01 02 0300 03 312e31 04030201 0d0c0b0a 44332211"});
    p = Packet{};
    p.kind = PacketKind::kStart;
    p.start.session = kSession;
    p.start.seed = 0x0102030405060708ULL;
    p.start.inputDelay = 3;
    p.start.levelCount = 2;
    p.start.level[0] = LevelRecord{5, 17};
    p.start.level[1] = LevelRecord{99, 0};
    // The two counts sit before their lists: 02 is followed by the records 5,17 as 0511 and 99,0
    // as 6300, and the final 00 says that no question follows.
    rows.push_back({"start", p, "02 0d0c0b0a 0807060504030201 03 02 0511 6300 00"});
    p = Packet{};
    p.kind = PacketKind::kInputs;
    p.inputs = Inputs{kSession, 300, 3, {0x01, 0x10, 0x81}, 290, 302, -2};
    // Tick 300 is 0x12c and takes four bytes, while the ack 290 (0x122) and sender tick 302
    // (0x12e) keep only their low two. The advantage -2 is the signed byte fe.
    rows.push_back({"inputs, a byte a tick", p, "03 0d0c0b0a 2c010000 03 011081 2201 2e01 fe"});
    p.inputs = Inputs{kSession, 300, 6, {4, 4, 4, 4, 4, 0}, 300, 305, 1};
    // The high bit of the count byte marks runs: 6 + 0x80 is 86. Each run is a length and its
    // buttons, so 0504 is five ticks of 4 and 0100 one tick of 0, four bytes in place of six.
    rows.push_back({"inputs, as runs", p, "03 0d0c0b0a 2c010000 86 0504 0100 2c01 3101 01"});
    p = Packet{};
    p.kind = PacketKind::kDigest;
    p.digest = Digest{kSession, 600, 0x0123456789abcdefULL};
    rows.push_back({"digest", p, "04 0d0c0b0a 58020000 efcdab8967452301"});
    p.kind = PacketKind::kEnd;
    p.end = End{kSession, EndReason::kFinished, 18000};
    rows.push_back({"end", p, "05 0d0c0b0a 02 50460000"});
    p.kind = PacketKind::kError;
    p.error = Error{kSession, ErrorCode::kDesync, 90};
    rows.push_back({"error", p, "06 0d0c0b0a 01 5a000000"});
    p.kind = PacketKind::kRefusal;
    p.refusal = Refused{RefusalReason::kBusy, makeVersions(3, "1.1")};
    // A refusal has no session: its reason comes straight after the kind, then the versions laid
    // out as in a hello.
    rows.push_back({"refusal", p, "07 01 02 0300 03 312e31"});
    p.kind = PacketKind::kLeave;
    p.leave = Leave{Inputs{kSession, 300, 3, {1, 1, 2}, 298, 301, 0}, 303};
    // A leave is laid out like an inputs packet under its own kind, with the last tick 303 (0x12f)
    // added in four full bytes.
    rows.push_back({"leave", p, "08 0d0c0b0a 2c010000 03 010102 2a01 2d01 00 2f010000"});
    return rows;
}

std::string withoutSpaces(const char* hex) {
    std::string out;
    for (; *hex != '\0'; ++hex) {
        if (*hex != ' ') {
            out += *hex;
        }
    }
    return out;
}

TEST(Protocol, EveryKindTravelsAsItsPinnedBytes) {
    EXPECT_EQ(kProtocolVersion, 2) << "the pinned bytes below are protocol 2's";
    const std::vector<Pinned> rows = pinnedPackets();
    for (const Pinned& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string expected = withoutSpaces(row.hex);
        // Writer and reader are each held to the fixed bytes, not to one another. A matching
        // mistake in both would pass a round trip but fails here.
        EXPECT_EQ(hexOf(bytesOf(row.packet)), expected);
        Packet back{};
        const Drop why = readBytes(bytesOfHex(expected), &back);
        EXPECT_EQ(static_cast<int>(why), static_cast<int>(Drop::kNone));
        // The order guards the comparison: the body is looked at only once the packet was accepted
        // and its kind is the expected one.
        EXPECT_TRUE(why == Drop::kNone && back.kind == row.packet.kind &&
                    sameBody(row.packet, back));
    }
    // Every kind the reader knows has its row: a kind byte alone is a short
    // packet of that kind, or no packet at all.
    for (int kind = 0; kind < 256; ++kind) {
        const std::vector<std::uint8_t> alone{static_cast<std::uint8_t>(kind)};
        Packet out{};
        // A known kind with nothing behind it fails for another reason than kKind, so this tells
        // the known kinds apart without a list of them. A kind added to the reader fails here
        // until it gets a row.
        const bool known = readBytes(alone, &out) != Drop::kKind;
        bool pinned = false;
        for (const Pinned& row : rows) {
            pinned = pinned || static_cast<int>(row.packet.kind) == kind;
        }
        EXPECT_EQ(known, pinned) << "kind " << kind;
    }
}

// The start's questions travel as the question file's records, byte for byte,
// after the count.
TEST(Protocol, AStartCarriesItsQuestionsAsTheirRecords) {
    const std::string records = questionRecords();
    Packet p{};
    p.kind = PacketKind::kStart;
    p.start.session = 1;
    p.start.inputDelay = 1;
    p.start.questionCount = 1;
    std::memcpy(p.start.questions[0], records.data(), kQuestionBytes);
    const std::vector<std::uint8_t> record(records.begin(), records.begin() + kQuestionBytes);
    EXPECT_EQ(hexOf(bytesOf(p)),
              withoutSpaces("02 01000000 0000000000000000 01 00 01") + hexOf(record));
}

TEST(Protocol, HeldInputsTravelAsRunsAndChangingOnesByteByByte) {
    const std::size_t held = bytesOf(inputs(true)).size();
    const std::size_t changing = bytesOf(inputs(false)).size();
    EXPECT_LT(held, 30u);  // four runs of two bytes beside the fields
    // The 15 fixed bytes are kind 1, session 4, first tick 4, count 1, ack 2, sender tick 2 and
    // advantage 1. With 64 inputs that makes 79.
    EXPECT_EQ(changing, 15u + kInputsPerPacketMax);
}

TEST(Protocol, EveryTruncationAndAnyTrailingByteIsALengthDrop) {
    for (const Packet& p : everyKind()) {
        const std::vector<std::uint8_t> bytes = bytesOf(p);
        // Starts at one byte so that the kind is present in every cut; the empty datagram is
        // checked on its own after the loop.
        for (std::size_t size = 1; size < bytes.size(); ++size) {
            Packet out{};
            const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + size);
            const Drop why = readBytes(cut, &out);
            // A cut inside a run list may read as a run that overflows the count.
            EXPECT_TRUE(why == Drop::kLength || why == Drop::kValue)
                << "kind " << static_cast<int>(p.kind) << " cut at " << size;
        }
        std::vector<std::uint8_t> longer = bytes;
        // The packet before the extra byte is complete and valid, so the drop shows that the
        // reader requires the datagram to end exactly where its fields do.
        longer.push_back(0);
        Packet out{};
        EXPECT_EQ(readBytes(longer, &out), Drop::kLength) << static_cast<int>(p.kind);
    }
    Packet out{};
    EXPECT_EQ(readPacket(nullptr, 0, &out), Drop::kLength);
    // Filled with 1, the kind of a hello, so the refusal comes from the size and not from an
    // unknown kind.
    const std::vector<std::uint8_t> huge(kPacketMax + 1, 1);
    EXPECT_EQ(readBytes(huge, &out), Drop::kLength);
}

// Sets one byte of a packet's datagram, found by its offset from the start or,
// when negative, from the end.
struct Corruption {
    const char* what;
    Packet packet;
    int offset;
    std::uint8_t value;
    Drop expected;
};

TEST(Protocol, FieldsOutOfRangeAreRefusedWithTheirReason) {
    Packet oneInput = inputs(false);
    // With one input the datagram has 16 bytes. Raising its count to 65 also makes it too short,
    // and the expected kValue pins that the count's range is judged before the length.
    oneInput.inputs.count = 1;
    const Packet runs = inputs(true);
    const Packet digest = everyKind()[4];
    const Packet end = everyKind()[5];
    const Packet refusal = everyKind()[7];
    const Packet leave = everyKind()[8];
    // Start: kind, session 4, seed 8, delay, level count, records 2 each...
    const int levelCount = 14;
    // Skips the level count, two bytes for each record and the question count. The question count
    // is therefore the byte just before this offset, which the five questions case uses.
    const int firstQuestion = levelCount + 1 + 2 * kLevelRecordMax + 1;
    const Corruption cases[] = {
        {"unknown kind", hello(), 0, 0, Drop::kKind},
        {"kind past the last", hello(), 0, 9, Drop::kKind},
        {"game version too long", hello(), 4, kGameVersionMax + 1, Drop::kValue},
        {"control byte in the game version", hello(), 5, '\n', Drop::kValue},
        {"input delay 0", start(), 13, 0, Drop::kValue},
        {"input delay 5", start(), 13, 5, Drop::kValue},
        {"too many level records", start(), levelCount, kLevelRecordMax + 1, Drop::kValue},
        {"level type 100", start(), levelCount + 1, 100, Drop::kValue},
        {"level cell 100", start(), levelCount + 2, 100, Drop::kValue},
        {"five questions", start(), firstQuestion - 1, 5, Drop::kValue},
        {"a question's answer number", start(), firstQuestion + 33, '3', Drop::kValue},
        {"a control byte in a question", start(), firstQuestion + 2, 7, Drop::kValue},
        {"session 0 in a start", start(), 1, 0, Drop::kValue},
        {"65 inputs", oneInput, 9, kInputsPerPacketMax + 1, Drop::kValue},
        {"a run of 0 ticks", runs, 10, 0, Drop::kValue},
        {"runs past the count", runs, 10, 63, Drop::kValue},
        {"end reason 0", end, 5, 0, Drop::kValue},
        {"end reason past the last", end, 5, 4, Drop::kValue},
        {"refusal reason 3", refusal, 1, 3, Drop::kValue},
        {"digest tick past any match", digest, 8, 0xff, Drop::kTick},
        // The leave's last tick closes it: four bytes after its inputs.
        {"leave's inputs past its last tick", leave, -4, 0, Drop::kValue},
        {"leave's last tick past any match", leave, -1, 0xff, Drop::kTick},
        {"leave from session 0", leave, 1, 0, Drop::kSession},
    };
    for (const Corruption& c : cases) {
        std::vector<std::uint8_t> bytes = bytesOf(c.packet);
        // Fatal, because a packet the writer refused gives no bytes, and the corruption below
        // would then write outside the vector.
        ASSERT_FALSE(bytes.empty()) << c.what;
        // A leave with 64 inputs is 83 bytes long, so -4 is offset 79, the low byte of its last
        // tick. Zeroing it turns 65597 into 65536, before the last input at 65593.
        const int at = c.offset >= 0 ? c.offset : static_cast<int>(bytes.size()) + c.offset;
        ASSERT_LT(at, static_cast<int>(bytes.size())) << c.what;
        bytes[static_cast<std::size_t>(at)] = c.value;
        Packet out{};
        EXPECT_EQ(readBytes(bytes, &out), c.expected) << c.what;
    }
}

TEST(Protocol, WriterRefusesWhatTheReaderWould) {
    Packet p = start();
    // Each case here starts from a packet the writer accepts and spoils a single field, so the 0
    // can be put down to that field.
    p.start.inputDelay = kInputDelayMax + 1;
    std::uint8_t bytes[kPacketMax];
    EXPECT_EQ(writePacket(p, bytes), 0u);
    p = inputs(false);
    // Only the low 16 bits would travel, and 40000 ahead of the first tick leaves the same bits as
    // 25536 behind it.
    p.inputs.ack = p.inputs.firstTick + 40000;  // too far for its 16 bits
    EXPECT_EQ(writePacket(p, bytes), 0u);
    p = hello();
    p.hello.versions.game[2] = '\t';
    EXPECT_EQ(writePacket(p, bytes), 0u);
}

TEST(Protocol, VersionsMatchOnlyWhenAllThreeDo) {
    const Versions ours = makeVersions(3, "1.1.0");
    Versions other = ours;
    EXPECT_TRUE(sameVersions(ours, other));
    other.protocol = kProtocolVersion + 1;
    EXPECT_FALSE(sameVersions(ours, other));
    EXPECT_FALSE(sameVersions(ours, makeVersions(4, "1.1.0")));
    EXPECT_FALSE(sameVersions(ours, makeVersions(3, "1.1.1")));
    // A longer name is cut, never written past the record.
    const Versions cut = makeVersions(3, "1.1.0-with-a-very-long-suffix");
    // Finding the length with strlen also requires that the cut name is still closed by a zero.
    EXPECT_EQ(std::strlen(cut.game), static_cast<std::size_t>(kGameVersionMax));
}

TEST(Protocol, DropCountsAddUpByReason) {
    DropCounts counts{};
    countPacket(&counts, Drop::kNone);
    countPacket(&counts, Drop::kLength);
    countPacket(&counts, Drop::kLength);
    countPacket(&counts, Drop::kSession);
    // An accepted packet is counted apart from the drops, so the total below is 2 for length plus
    // 1 for session, not 4.
    EXPECT_EQ(counts.accepted, 1u);
    EXPECT_EQ(counts.dropped[static_cast<int>(Drop::kLength)], 2u);
    EXPECT_EQ(droppedTotal(counts), 3u);
}

}  // namespace
