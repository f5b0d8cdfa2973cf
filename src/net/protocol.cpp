#include "net/protocol.h"

#include <cstring>

#include "platform/bytes.h"
#include "questions/question_text.h"

namespace {

// The input packet's count byte: the tick count in the low bits, and this bit
// when the inputs go as runs of (length, buttons) rather than one byte a tick.
constexpr std::uint8_t kRunsFlag = 0x80;

// Fixed-width fields, little-endian (platform/bytes.h): a read past the end
// marks the reader bad and yields 0.
std::uint8_t read8(ByteReader* r) {
    return static_cast<std::uint8_t>(r->byte());
}
std::uint16_t read16(ByteReader* r) {
    return static_cast<std::uint16_t>(r->little(2));
}
std::uint32_t read32(ByteReader* r) {
    return static_cast<std::uint32_t>(r->little(4));
}
std::uint64_t read64(ByteReader* r) {
    return r->little(8);
}

// The tick whose low 16 bits are `low` nearest to `near`; packets carry the
// ack and the sender's tick this way, since both stay close to firstTick.
std::int64_t widenTick(std::uint16_t low, std::uint32_t near) {
    const std::int64_t base = static_cast<std::int64_t>(near) - 0x8000;
    return base + ((static_cast<std::int64_t>(low) - base) & 0xffff);
}

bool isTick(std::int64_t tick) {
    return tick >= 0 && tick <= kTickMax;
}

bool printable(char c) {
    return c >= 0x20 && c < 0x7f;
}

Drop readVersions(ByteReader* r, Versions* v) {
    v->protocol = read8(r);
    v->rules = read16(r);
    const std::uint8_t length = read8(r);
    if (length > kGameVersionMax) {
        return Drop::kValue;
    }
    r->take(v->game, length);
    v->game[r->bad ? 0 : length] = '\0';
    for (int k = 0; k < length && !r->bad; ++k) {
        if (!printable(v->game[k])) {
            return Drop::kValue;
        }
    }
    return Drop::kNone;
}

bool versionsValid(const Versions& v) {
    const std::size_t length = strnlen(v.game, sizeof v.game);
    if (length > kGameVersionMax) {
        return false;
    }
    for (std::size_t k = 0; k < length; ++k) {
        if (!printable(v.game[k])) {
            return false;
        }
    }
    return true;
}

void writeVersions(ByteWriter* w, const Versions& v) {
    const std::size_t length = strnlen(v.game, sizeof v.game);
    w->byte(v.protocol);
    w->little(v.rules, 2);
    w->byte(static_cast<std::uint32_t>(length));
    w->put(v.game, length);
}

Drop readHello(ByteReader* r, Hello* h) {
    const Drop why = readVersions(r, &h->versions);
    h->session = read32(r);
    h->probe = read32(r);
    h->echo = read32(r);
    return why;
}

bool startValid(const Start& s) {
    if (s.inputDelay < kInputDelayMin || s.inputDelay > kInputDelayMax ||
        s.levelCount > kLevelRecordMax || s.questionCount > kMatchQuestionMax || s.session == 0) {
        return false;
    }
    for (int k = 0; k < s.levelCount; ++k) {
        if (s.level[k].type > kLevelFieldMax || s.level[k].cell > kLevelFieldMax) {
            return false;
        }
    }
    for (int k = 0; k < s.questionCount; ++k) {
        if (recordProblem(s.questions[k]) != nullptr) {
            return false;
        }
    }
    return true;
}

Drop readStart(ByteReader* r, Start* s) {
    s->session = read32(r);
    s->seed = read64(r);
    s->inputDelay = read8(r);
    s->levelCount = read8(r);
    if (s->levelCount > kLevelRecordMax) {
        return Drop::kValue;
    }
    for (int k = 0; k < s->levelCount; ++k) {
        s->level[k].type = read8(r);
        s->level[k].cell = read8(r);
    }
    s->questionCount = read8(r);
    if (s->questionCount > kMatchQuestionMax) {
        return Drop::kValue;
    }
    for (int k = 0; k < s->questionCount; ++k) {
        r->take(s->questions[k], kQuestionBytes);
    }
    if (r->bad) {
        return Drop::kLength;
    }
    return startValid(*s) ? Drop::kNone : Drop::kValue;
}

void writeStart(ByteWriter* w, const Start& s) {
    w->little(s.session, 4);
    w->little(s.seed, 8);
    w->byte(s.inputDelay);
    w->byte(s.levelCount);
    for (int k = 0; k < s.levelCount; ++k) {
        w->byte(s.level[k].type);
        w->byte(s.level[k].cell);
    }
    w->byte(s.questionCount);
    for (int k = 0; k < s.questionCount; ++k) {
        w->put(s.questions[k], kQuestionBytes);
    }
}

// Runs of equal inputs: (length, buttons) pairs covering exactly `count` ticks.
Drop readRuns(ByteReader* r, Inputs* in) {
    int filled = 0;
    while (filled < in->count) {
        const std::uint8_t run = read8(r);
        const std::uint8_t buttons = read8(r);
        if (r->bad) {
            return Drop::kLength;
        }
        if (run == 0 || run > in->count - filled) {
            return Drop::kValue;
        }
        std::memset(in->buttons + filled, buttons, run);
        filled += run;
    }
    return Drop::kNone;
}

int runCount(const Inputs& in) {
    int runs = 0;
    for (int k = 0; k < in.count; ++k) {
        runs += k == 0 || in.buttons[k] != in.buttons[k - 1];
    }
    return runs;
}

void writeRuns(ByteWriter* w, const Inputs& in) {
    int k = 0;
    while (k < in.count) {
        int run = 1;
        while (k + run < in.count && in.buttons[k + run] == in.buttons[k]) {
            ++run;
        }
        w->byte(static_cast<std::uint32_t>(run));
        w->byte(in.buttons[k]);
        k += run;
    }
}

bool inputsValid(const Inputs& in) {
    return in.session != 0 && in.count <= kInputsPerPacketMax && in.firstTick <= kTickMax &&
           in.firstTick + in.count <= kTickMax && in.ack <= kTickMax && in.senderTick <= kTickMax;
}

Drop readInputs(ByteReader* r, Inputs* in) {
    in->session = read32(r);
    in->firstTick = read32(r);
    const std::uint8_t countByte = read8(r);
    in->count = countByte & static_cast<std::uint8_t>(~kRunsFlag);
    if (r->bad) {
        return Drop::kLength;
    }
    if (in->count > kInputsPerPacketMax || in->firstTick > kTickMax - kInputsPerPacketMax) {
        return Drop::kValue;
    }
    if ((countByte & kRunsFlag) != 0) {
        if (const Drop why = readRuns(r, in); why != Drop::kNone) {
            return why;
        }
    } else {
        r->take(in->buttons, in->count);
    }
    const std::int64_t ack = widenTick(read16(r), in->firstTick);
    const std::int64_t sender = widenTick(read16(r), in->firstTick);
    in->advantage = static_cast<std::int8_t>(read8(r));
    if (r->bad) {
        return Drop::kLength;
    }
    if (!isTick(ack) || !isTick(sender)) {
        return Drop::kTick;
    }
    in->ack = static_cast<std::uint32_t>(ack);
    in->senderTick = static_cast<std::uint32_t>(sender);
    return in->session == 0 ? Drop::kSession : Drop::kNone;
}

void writeInputs(ByteWriter* w, const Inputs& in) {
    w->little(in.session, 4);
    w->little(in.firstTick, 4);
    // Held buttons repeat for many ticks: runs are then much shorter.
    const bool runs = 2 * runCount(in) < in.count;
    w->byte(in.count | (runs ? kRunsFlag : 0));
    if (runs) {
        writeRuns(w, in);
    } else {
        w->put(in.buttons, in.count);
    }
    w->little(in.ack & 0xffff, 2);
    w->little(in.senderTick & 0xffff, 2);
    w->byte(static_cast<std::uint8_t>(in.advantage));
}

// Widened ticks must land where the writer had them.
bool ticksNear(const Inputs& in) {
    const auto near = [&](std::uint32_t tick) {
        return widenTick(static_cast<std::uint16_t>(tick), in.firstTick) == tick;
    };
    return near(in.ack) && near(in.senderTick);
}

// A leave report's inputs end at its last tick, if it carries any.
bool leaveTicksFit(const Leave& l) {
    return l.inputs.count == 0 || l.inputs.firstTick + l.inputs.count <= l.lastTick;
}

bool leaveValid(const Leave& l) {
    return inputsValid(l.inputs) && ticksNear(l.inputs) && l.lastTick <= kTickMax &&
           leaveTicksFit(l);
}

Drop readLeave(ByteReader* r, Leave* l) {
    if (const Drop why = readInputs(r, &l->inputs); why != Drop::kNone) {
        return why;
    }
    l->lastTick = read32(r);
    if (r->bad) {
        return Drop::kLength;
    }
    if (l->lastTick > kTickMax) {
        return Drop::kTick;
    }
    return leaveTicksFit(*l) ? Drop::kNone : Drop::kValue;
}

bool knownEnum(std::uint8_t value, std::uint8_t last) {
    return value >= 1 && value <= last;
}

Drop readClosing(ByteReader* r, const std::uint8_t last, std::uint32_t* session, std::uint8_t* code,
                 std::uint32_t* tick) {
    *session = read32(r);
    *code = read8(r);
    *tick = read32(r);
    if (r->bad) {
        return Drop::kLength;
    }
    if (!knownEnum(*code, last)) {
        return Drop::kValue;
    }
    return *tick > kTickMax ? Drop::kTick : Drop::kNone;
}

void writeClosing(ByteWriter* w, std::uint32_t session, std::uint8_t code, std::uint32_t tick) {
    w->little(session, 4);
    w->byte(code);
    w->little(tick, 4);
}

Drop readBody(ByteReader* r, Packet* p) {
    switch (p->kind) {
        case PacketKind::kHello:
            return readHello(r, &p->hello);
        case PacketKind::kStart:
            return readStart(r, &p->start);
        case PacketKind::kInputs:
            return readInputs(r, &p->inputs);
        case PacketKind::kDigest:
            p->digest.session = read32(r);
            p->digest.tick = read32(r);
            p->digest.digest = read64(r);
            return p->digest.tick > kTickMax ? Drop::kTick : Drop::kNone;
        case PacketKind::kEnd: {
            std::uint8_t code = 0;
            const Drop why = readClosing(r, static_cast<std::uint8_t>(EndReason::kTimedOut),
                                         &p->end.session, &code, &p->end.tick);
            p->end.reason = static_cast<EndReason>(code);
            return why;
        }
        case PacketKind::kError: {
            std::uint8_t code = 0;
            const Drop why = readClosing(r, static_cast<std::uint8_t>(ErrorCode::kProtocol),
                                         &p->error.session, &code, &p->error.tick);
            p->error.code = static_cast<ErrorCode>(code);
            return why;
        }
        case PacketKind::kLeave:
            return readLeave(r, &p->leave);
        case PacketKind::kRefusal: {
            const std::uint8_t code = read8(r);
            p->refusal.reason = static_cast<RefusalReason>(code);
            if (!knownEnum(code, static_cast<std::uint8_t>(RefusalReason::kVersion))) {
                return Drop::kValue;
            }
            return readVersions(r, &p->refusal.versions);
        }
    }
    return Drop::kKind;
}

bool bodyValid(const Packet& p) {
    switch (p.kind) {
        case PacketKind::kHello:
            return versionsValid(p.hello.versions);
        case PacketKind::kStart:
            return startValid(p.start);
        case PacketKind::kInputs:
            return inputsValid(p.inputs) && ticksNear(p.inputs);
        case PacketKind::kDigest:
            return p.digest.tick <= kTickMax;
        case PacketKind::kEnd:
            return knownEnum(static_cast<std::uint8_t>(p.end.reason),
                             static_cast<std::uint8_t>(EndReason::kTimedOut)) &&
                   p.end.tick <= kTickMax;
        case PacketKind::kError:
            return knownEnum(static_cast<std::uint8_t>(p.error.code),
                             static_cast<std::uint8_t>(ErrorCode::kProtocol)) &&
                   p.error.tick <= kTickMax;
        case PacketKind::kLeave:
            return leaveValid(p.leave);
        case PacketKind::kRefusal:
            return knownEnum(static_cast<std::uint8_t>(p.refusal.reason),
                             static_cast<std::uint8_t>(RefusalReason::kVersion)) &&
                   versionsValid(p.refusal.versions);
    }
    return false;
}

void writeBody(ByteWriter* w, const Packet& p) {
    switch (p.kind) {
        case PacketKind::kHello:
            writeVersions(w, p.hello.versions);
            w->little(p.hello.session, 4);
            w->little(p.hello.probe, 4);
            w->little(p.hello.echo, 4);
            break;
        case PacketKind::kStart:
            writeStart(w, p.start);
            break;
        case PacketKind::kInputs:
            writeInputs(w, p.inputs);
            break;
        case PacketKind::kDigest:
            w->little(p.digest.session, 4);
            w->little(p.digest.tick, 4);
            w->little(p.digest.digest, 8);
            break;
        case PacketKind::kEnd:
            writeClosing(w, p.end.session, static_cast<std::uint8_t>(p.end.reason), p.end.tick);
            break;
        case PacketKind::kError:
            writeClosing(w, p.error.session, static_cast<std::uint8_t>(p.error.code), p.error.tick);
            break;
        case PacketKind::kLeave:
            writeInputs(w, p.leave.inputs);
            w->little(p.leave.lastTick, 4);
            break;
        case PacketKind::kRefusal:
            w->byte(static_cast<std::uint8_t>(p.refusal.reason));
            writeVersions(w, p.refusal.versions);
            break;
    }
}

}  // namespace

std::uint32_t droppedTotal(const DropCounts& counts) {
    std::uint32_t total = 0;
    for (std::uint32_t n : counts.dropped) {
        total += n;
    }
    return total;
}

Drop countPacket(DropCounts* counts, Drop why) {
    if (why == Drop::kNone) {
        ++counts->accepted;
    } else {
        ++counts->dropped[static_cast<int>(why)];
    }
    return why;
}

Drop readPacket(const std::uint8_t* bytes, std::size_t size, Packet* out) {
    if (size == 0 || size > kPacketMax) {
        return Drop::kLength;
    }
    ByteReader r{bytes + 1, bytes + size, false};
    out->kind = static_cast<PacketKind>(bytes[0]);
    const Drop why = readBody(&r, out);
    if (why != Drop::kNone) {
        return why;
    }
    if (!r.done()) {
        return Drop::kLength;
    }
    return Drop::kNone;
}

std::size_t writePacket(const Packet& packet, std::uint8_t* out) {
    if (!bodyValid(packet)) {
        return 0;
    }
    ByteWriter w{out, kPacketMax, 0, false};
    w.byte(static_cast<std::uint8_t>(packet.kind));
    writeBody(&w, packet);
    return w.overflow ? 0 : w.size;
}

bool sameVersions(const Versions& a, const Versions& b) {
    return a.protocol == b.protocol && a.rules == b.rules &&
           std::strncmp(a.game, b.game, sizeof a.game) == 0;
}

Versions makeVersions(std::uint16_t rules, const char* game) {
    Versions v{kProtocolVersion, rules, {}};
    std::strncpy(v.game, game, kGameVersionMax);
    return v;
}
