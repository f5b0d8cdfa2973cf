#include "meet/message.h"

namespace {

// The host's four bytes go as they are on the wire (network order).
template <class Io>
void fields(Io& io, Endpoint& e) {
    io.bytes(&e.host, 4);
    io.number(e.port);
}

// A room's code as typed; the lobby reads it forgivingly.
template <class Io>
void code(Io& io, char* typed) {
    io.bytes(typed, kCodeLength);
    io.check(allPrintable(typed, kCodeLength), Drop::kValue);
}

// A join, and a watch without its `local`.
template <class Io>
void fields(Io& io, JoinRoom& j, bool withLocal) {
    io.number(j.protocol);
    fields(io, j.version);
    code(io, j.code);
    if (withLocal) {
        fields(io, j.local);
    } else {
        io.absent(j.local);
    }
}

// A game's packet or the host's match start: the rest of the message, never empty.
template <class Io>
void fields(Io& io, RelayBytes& r) {
    io.remaining(r.size);
    if (io.check(r.size > 0, Drop::kLength) && io.check(r.size <= kRelayMax, Drop::kValue)) {
        io.bytes(r.bytes, r.size);
    }
}

template <class Io>
void fields(Io& io, MatchInputs& in) {
    io.number(in.from);
    io.number(in.count);
    if (io.check(
            in.count >= 1 && in.count <= kMatchInputsMax && in.from <= kMatchTicksMax - in.count,
            Drop::kValue)) {
        io.bytes(in.buttons, static_cast<std::size_t>(in.count) * 2);
    }
}

// Every kind's fields, in wire order after the kind byte.
template <class Io>
void fields(Io& io, Message& m) {
    switch (m.kind) {
        case MessageKind::kOpen:
            io.number(m.open.protocol);
            fields(io, m.open.version);
            fields(io, m.open.local);
            return;
        case MessageKind::kJoin:
            return fields(io, m.join, true);
        case MessageKind::kWatch:
            return fields(io, m.join, false);
        case MessageKind::kOpened:
        case MessageKind::kWatching:
            return code(io, m.code);
        case MessageKind::kRefused:
            io.number(m.refused);
            io.check(m.refused >= Refusal::kNoSuchRoom && m.refused < Refusal::kCount,
                     Drop::kValue);
            return;
        case MessageKind::kPeer:
            fields(io, m.peer.seen);
            fields(io, m.peer.local);
            fields(io, m.peer.yours);
            return;
        case MessageKind::kRelay:
        case MessageKind::kRelayQuick:
        case MessageKind::kRelayed:
        case MessageKind::kMatchStart:
            return fields(io, m.relay);
        case MessageKind::kClosed:
            io.number(m.closed);
            io.check(m.closed >= Closing::kHostLeft && m.closed < Closing::kCount, Drop::kValue);
            return;
        case MessageKind::kDirect:
            return;
        case MessageKind::kMatchInputs:
            return fields(io, m.inputs);
        case MessageKind::kMatchOver:
            io.number(m.ticks);
            io.check(m.ticks <= kMatchTicksMax, Drop::kValue);
            return;
        case MessageKind::kWatchers:
            return io.number(m.watchers);
    }
    io.check(false, Drop::kKind);
}

}  // namespace

Malformed readMessage(const std::uint8_t* bytes, std::size_t size, Message* out) {
    if (size == 0 || size > kMessageMax) {
        return Drop::kLength;
    }
    FieldReader io(bytes + 1, bytes + size);
    out->kind = static_cast<MessageKind>(bytes[0]);
    fields(io, *out);
    return io.finishShortFirst();
}

std::size_t writeMessage(const Message& message, std::uint8_t* out) {
    FieldWriter io(message.kind, out, kMessageMax);
    // The writer only reads the record it walks.
    fields(io, const_cast<Message&>(message));
    return io.finish();
}
