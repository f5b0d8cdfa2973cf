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
    const bool ok = compileQuestions(
        "Quelle est la capitale du Japon\n- Pekin\n* Tokyo\n"
        "Chef-lieu de l'Ille-et-Vilaine\n* Rennes\n- Vitre\n",
        &records, &problems);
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
    p.start.inputDelay = 4;
    p.start.levelCount = kLevelRecordMax;
    for (int k = 0; k < kLevelRecordMax; ++k) {
        p.start.level[k] = LevelRecord{static_cast<std::uint8_t>(k % 100),
                                       static_cast<std::uint8_t>((k * 7) % 100)};
    }
    const std::string records = questionRecords();
    p.start.questionCount = kMatchQuestionMax;
    for (int k = 0; k < kMatchQuestionMax; ++k) {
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
    p.inputs.firstTick = 65530;
    p.inputs.count = kInputsPerPacketMax;
    for (int k = 0; k < kInputsPerPacketMax; ++k) {
        p.inputs.buttons[k] = static_cast<std::uint8_t>(held ? 0x11 * (k / 20) : k * 37);
    }
    p.inputs.ack = 65540;
    p.inputs.senderTick = 65590;
    p.inputs.advantage = -5;
    return p;
}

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
    p.refusal = Refusal{RefusalReason::kVersion, makeVersions(2, "1.0.9-rc1")};
    all.push_back(p);
    return all;
}

std::vector<std::uint8_t> bytesOf(const Packet& p) {
    std::vector<std::uint8_t> out(kPacketMax);
    out.resize(writePacket(p, out.data()));
    return out;
}

Drop readBytes(const std::vector<std::uint8_t>& bytes, Packet* out) {
    // A block of exactly the datagram's size, so ASan sees any read past it.
    std::vector<std::uint8_t> copy(bytes);
    return readPacket(copy.data(), copy.size(), out);
}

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
            return a.inputs.session == b.inputs.session &&
                   a.inputs.firstTick == b.inputs.firstTick && a.inputs.count == b.inputs.count &&
                   std::memcmp(a.inputs.buttons, b.inputs.buttons, a.inputs.count) == 0 &&
                   a.inputs.ack == b.inputs.ack && a.inputs.senderTick == b.inputs.senderTick &&
                   a.inputs.advantage == b.inputs.advantage;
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
    return false;
}

TEST(Protocol, EveryKindReadsBackAsWrittenAndFitsADatagram) {
    for (const Packet& p : everyKind()) {
        SCOPED_TRACE(static_cast<int>(p.kind));
        const std::vector<std::uint8_t> bytes = bytesOf(p);
        ASSERT_GT(bytes.size(), 0u);
        EXPECT_LT(bytes.size(), 508u);
        Packet back{};
        ASSERT_EQ(readBytes(bytes, &back), Drop::kNone);
        EXPECT_EQ(back.kind, p.kind);
        EXPECT_TRUE(sameBody(p, back));
    }
}

TEST(Protocol, HeldInputsTravelAsRunsAndChangingOnesByteByByte) {
    const std::size_t held = bytesOf(inputs(true)).size();
    const std::size_t changing = bytesOf(inputs(false)).size();
    EXPECT_LT(held, 30u);  // four runs of two bytes beside the fields
    EXPECT_EQ(changing, 15u + kInputsPerPacketMax);
}

TEST(Protocol, EveryTruncationAndAnyTrailingByteIsALengthDrop) {
    for (const Packet& p : everyKind()) {
        const std::vector<std::uint8_t> bytes = bytesOf(p);
        for (std::size_t size = 1; size < bytes.size(); ++size) {
            Packet out{};
            const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + size);
            const Drop why = readBytes(cut, &out);
            // A cut inside a run list may read as a run that overflows the count.
            EXPECT_TRUE(why == Drop::kLength || why == Drop::kValue)
                << "kind " << static_cast<int>(p.kind) << " cut at " << size;
        }
        std::vector<std::uint8_t> longer = bytes;
        longer.push_back(0);
        Packet out{};
        EXPECT_EQ(readBytes(longer, &out), Drop::kLength) << static_cast<int>(p.kind);
    }
    Packet out{};
    EXPECT_EQ(readPacket(nullptr, 0, &out), Drop::kLength);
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
    oneInput.inputs.count = 1;
    const Packet runs = inputs(true);
    const Packet digest = everyKind()[4];
    const Packet end = everyKind()[5];
    const Packet refusal = everyKind()[7];
    // Start: kind, session 4, seed 8, delay, level count, records 2 each...
    const int levelCount = 14;
    const int firstQuestion = levelCount + 1 + 2 * kLevelRecordMax + 1;
    const Corruption cases[] = {
        {"unknown kind", hello(), 0, 0, Drop::kKind},
        {"kind past the last", hello(), 0, 8, Drop::kKind},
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
    };
    for (const Corruption& c : cases) {
        std::vector<std::uint8_t> bytes = bytesOf(c.packet);
        ASSERT_FALSE(bytes.empty()) << c.what;
        const int at = c.offset >= 0 ? c.offset : static_cast<int>(bytes.size()) + c.offset;
        ASSERT_LT(at, static_cast<int>(bytes.size())) << c.what;
        bytes[static_cast<std::size_t>(at)] = c.value;
        Packet out{};
        EXPECT_EQ(readBytes(bytes, &out), c.expected) << c.what;
    }
}

TEST(Protocol, WriterRefusesWhatTheReaderWould) {
    Packet p = start();
    p.start.inputDelay = kInputDelayMax + 1;
    std::uint8_t bytes[kPacketMax];
    EXPECT_EQ(writePacket(p, bytes), 0u);
    p = inputs(false);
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
    EXPECT_EQ(std::strlen(cut.game), static_cast<std::size_t>(kGameVersionMax));
}

TEST(Protocol, DropCountsAddUpByReason) {
    DropCounts counts{};
    countPacket(&counts, Drop::kNone);
    countPacket(&counts, Drop::kLength);
    countPacket(&counts, Drop::kLength);
    countPacket(&counts, Drop::kSession);
    EXPECT_EQ(counts.accepted, 1u);
    EXPECT_EQ(counts.dropped[static_cast<int>(Drop::kLength)], 2u);
    EXPECT_EQ(droppedTotal(counts), 3u);
}

}  // namespace
