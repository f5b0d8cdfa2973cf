#include "net/protocol.h"

#include <cstring>

namespace {

// The input packet's count byte: the tick count in the low bits, and this bit
// when the inputs go as runs of (length, buttons) rather than one byte a tick.
constexpr std::uint8_t kRunsFlag = 0x80;

// The tick whose low 16 bits are `low` nearest to `near`; packets carry the
// ack and the sender's tick this way, since both stay close to firstTick.
std::int64_t widenTick(std::uint16_t low, std::uint32_t near) {
    const std::int64_t base = static_cast<std::int64_t>(near) - 0x8000;
    return base + ((static_cast<std::int64_t>(low) - base) & 0xffff);
}

bool isTick(std::int64_t tick) {
    return tick >= 0 && tick <= kTickMax;
}

template <class E>
bool knownEnum(E value, E last) {
    return static_cast<int>(value) >= 1 && value <= last;
}

template <class Io>
void fields(Io& io, Versions& v) {
    io.number(v.protocol);
    fields(io, static_cast<GameVersion&>(v));
}

template <class Io>
void fields(Io& io, Hello& h) {
    fields(io, h.versions);
    io.number(h.session);
    io.number(h.probe);
    io.number(h.echo);
}

// What a start's counts do not already bound.
bool startValid(const Start& s) {
    if (s.inputDelay < kInputDelayMin || s.inputDelay > kInputDelayMax || s.session == 0) {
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

template <class Io>
void fields(Io& io, Start& s) {
    io.number(s.session);
    io.number(s.seed);
    io.number(s.inputDelay);
    io.number(s.levelCount);
    if (!io.check(s.levelCount <= kLevelRecordMax, Drop::kValue)) {
        return;
    }
    for (int k = 0; k < s.levelCount; ++k) {
        io.number(s.level[k].type);
        io.number(s.level[k].cell);
    }
    io.number(s.questionCount);
    if (!io.check(s.questionCount <= kMatchQuestionMax, Drop::kValue)) {
        return;
    }
    for (int k = 0; k < s.questionCount; ++k) {
        io.bytes(s.questions[k], kQuestionBytes);
    }
    io.check(startValid(s), Drop::kValue);
}

// Held buttons repeat for many ticks: runs are then much shorter.
bool shorterAsRuns(const Inputs& in) {
    int runs = 0;
    for (int k = 0; k < in.count; ++k) {
        runs += k == 0 || in.buttons[k] != in.buttons[k - 1];
    }
    return 2 * runs < in.count;
}

// The inputs as runs: (length, buttons) pairs covering exactly `count` ticks.
void runs(FieldReader& io, Inputs& in) {
    int filled = 0;
    while (filled < in.count && io.ok()) {
        std::uint8_t run = 0;
        std::uint8_t buttons = 0;
        io.number(run);
        io.number(buttons);
        if (io.check(run != 0 && run <= in.count - filled, Drop::kValue)) {
            std::memset(in.buttons + filled, buttons, run);
            filled += run;
        }
    }
}

void runs(FieldWriter& io, const Inputs& in) {
    int k = 0;
    while (k < in.count) {
        std::uint8_t run = 1;
        while (k + run < in.count && in.buttons[k + run] == in.buttons[k]) {
            ++run;
        }
        io.number(run);
        io.number(in.buttons[k]);
        k += run;
    }
}

// A tick sent as its low 16 bits, widened back near `near`: the reader's
// widened tick must be one, and the writer's must land where it was.
template <class Io>
void widened(Io& io, std::uint16_t low, std::uint32_t near, std::uint32_t& tick) {
    const std::int64_t wide = widenTick(low, near);
    if constexpr (Io::kReads) {
        tick = static_cast<std::uint32_t>(wide);
    }
    io.check(isTick(wide) && wide == tick, Drop::kTick);
}

// The sender's inputs of ticks [firstTick, firstTick + count), then its ack
// and tick as 16 bits each, then its advantage.
template <class Io>
void fields(Io& io, Inputs& in) {
    io.number(in.session);
    io.number(in.firstTick);
    std::uint8_t head = 0;
    if constexpr (!Io::kReads) {
        const bool asRuns = in.count <= kInputsPerPacketMax && shorterAsRuns(in);
        head = static_cast<std::uint8_t>(in.count | (asRuns ? kRunsFlag : 0));
    }
    io.number(head);
    if constexpr (Io::kReads) {
        in.count = head & static_cast<std::uint8_t>(~kRunsFlag);
    }
    if (!io.check(in.count <= kInputsPerPacketMax && in.firstTick <= kTickMax - kInputsPerPacketMax,
                  Drop::kValue)) {
        return;
    }
    if ((head & kRunsFlag) != 0) {
        runs(io, in);
    } else {
        io.bytes(in.buttons, in.count);
    }
    auto ack = static_cast<std::uint16_t>(in.ack);
    auto sender = static_cast<std::uint16_t>(in.senderTick);
    io.number(ack);
    io.number(sender);
    io.number(in.advantage);
    widened(io, ack, in.firstTick, in.ack);
    widened(io, sender, in.firstTick, in.senderTick);
    io.check(in.session != 0, Drop::kSession);
}

// The leaver's inputs, then the tick both replays end on; the inputs end there.
template <class Io>
void fields(Io& io, Leave& l) {
    fields(io, l.inputs);
    io.number(l.lastTick);
    if (io.check(l.lastTick <= kTickMax, Drop::kTick)) {
        io.check(l.inputs.count == 0 || l.inputs.firstTick + l.inputs.count <= l.lastTick,
                 Drop::kValue);
    }
}

template <class Io>
void fields(Io& io, Digest& d) {
    io.number(d.session);
    io.number(d.tick);
    io.check(d.tick <= kTickMax, Drop::kTick);
    io.number(d.digest);
}

// An end or an error: the session, why, and the tick it came at.
template <class Io, class Code>
void closing(Io& io, std::uint32_t& session, Code& code, Code last, std::uint32_t& tick) {
    io.number(session);
    io.number(code);
    io.number(tick);
    io.check(knownEnum(code, last), Drop::kValue);
    io.check(tick <= kTickMax, Drop::kTick);
}

template <class Io>
void fields(Io& io, Refused& r) {
    io.number(r.reason);
    if (io.check(knownEnum(r.reason, RefusalReason::kVersion), Drop::kValue)) {
        fields(io, r.versions);
    }
}

// Every kind's fields, in wire order after the kind byte.
template <class Io>
void fields(Io& io, Packet& p) {
    switch (p.kind) {
        case PacketKind::kHello:
            return fields(io, p.hello);
        case PacketKind::kStart:
            return fields(io, p.start);
        case PacketKind::kInputs:
            return fields(io, p.inputs);
        case PacketKind::kDigest:
            return fields(io, p.digest);
        case PacketKind::kEnd:
            return closing(io, p.end.session, p.end.reason, EndReason::kTimedOut, p.end.tick);
        case PacketKind::kError:
            return closing(io, p.error.session, p.error.code, ErrorCode::kProtocol, p.error.tick);
        case PacketKind::kRefusal:
            return fields(io, p.refusal);
        case PacketKind::kLeave:
            return fields(io, p.leave);
    }
    io.check(false, Drop::kKind);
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
    FieldReader io(bytes + 1, bytes + size);
    out->kind = static_cast<PacketKind>(bytes[0]);
    fields(io, *out);
    return io.finish();
}

std::size_t writePacket(const Packet& packet, std::uint8_t* out) {
    FieldWriter io(packet.kind, out, kPacketMax);
    // The writer only reads the record it walks.
    fields(io, const_cast<Packet&>(packet));
    return io.finish();
}

std::uint32_t sessionOf(const Packet& p) {
    switch (p.kind) {
        case PacketKind::kStart:
            return p.start.session;
        case PacketKind::kInputs:
            return p.inputs.session;
        case PacketKind::kDigest:
            return p.digest.session;
        case PacketKind::kEnd:
            return p.end.session;
        case PacketKind::kError:
            return p.error.session;
        case PacketKind::kLeave:
            return p.leave.inputs.session;
        case PacketKind::kHello:
        case PacketKind::kRefusal:
            break;
    }
    return 0;
}

bool sameVersions(const Versions& a, const Versions& b) {
    return a.protocol == b.protocol && sameGameVersion(a, b);
}

Versions makeVersions(std::uint16_t rules, const char* game) {
    Versions v{};
    static_cast<GameVersion&>(v) = makeGameVersion(rules, game);
    v.protocol = kProtocolVersion;
    return v;
}
