#include "meet/message.h"

#include <cstring>

#include "platform/bytes.h"

namespace {

bool printable(char c) {
    return c >= 0x20 && c < 0x7f;
}

bool allPrintable(const char* text, std::size_t length) {
    for (std::size_t k = 0; k < length; ++k) {
        if (!printable(text[k])) {
            return false;
        }
    }
    return true;
}

// The host's four bytes go as they are on the wire (network order).
Endpoint readEndpoint(ByteReader* r) {
    Endpoint e{};
    r->take(&e.host, 4);
    e.port = static_cast<std::uint16_t>(r->little(2));
    return e;
}

void writeEndpoint(ByteWriter* w, const Endpoint& e) {
    w->put(&e.host, 4);
    w->little(e.port, 2);
}

Malformed readVersion(ByteReader* r, GameVersion* v) {
    v->rules = static_cast<std::uint16_t>(r->little(2));
    const std::uint32_t length = r->byte();
    if (length > kGameVersionBytes) {
        return Malformed::kValue;
    }
    std::memset(v->game, 0, sizeof v->game);
    r->take(v->game, length);
    if (r->bad) {
        v->game[0] = '\0';
        return Malformed::kLength;
    }
    return allPrintable(v->game, length) ? Malformed::kNone : Malformed::kValue;
}

bool versionValid(const GameVersion& v) {
    const std::size_t length = strnlen(v.game, sizeof v.game);
    return length <= kGameVersionBytes && allPrintable(v.game, length);
}

void writeVersion(ByteWriter* w, const GameVersion& v) {
    const std::size_t length = strnlen(v.game, sizeof v.game);
    w->little(v.rules, 2);
    w->byte(static_cast<std::uint32_t>(length));
    w->put(v.game, length);
}

Malformed readCode(ByteReader* r, char* code) {
    r->take(code, kCodeLength);
    if (r->bad) {
        return Malformed::kLength;
    }
    return allPrintable(code, kCodeLength) ? Malformed::kNone : Malformed::kValue;
}

bool closingValid(Closing c) {
    return c >= Closing::kHostLeft && c < Closing::kCount;
}

bool refusalValid(Refusal why) {
    return why >= Refusal::kNoSuchRoom && why < Refusal::kCount;
}

// The rest of the message, whatever it holds; never empty.
Malformed readRest(ByteReader* r, RelayBytes* relay) {
    const auto left = static_cast<std::size_t>(r->end - r->at);
    if (left == 0 || left > kRelayMax) {
        return left == 0 ? Malformed::kLength : Malformed::kValue;
    }
    relay->size = static_cast<std::uint16_t>(left);
    r->take(relay->bytes, left);
    return Malformed::kNone;
}

bool inputsValid(const MatchInputs& in) {
    return in.count >= 1 && in.count <= kMatchInputsMax && in.from <= kMatchTicksMax - in.count;
}

Malformed readInputs(ByteReader* r, MatchInputs* in) {
    in->from = static_cast<std::uint32_t>(r->little(4));
    in->count = static_cast<std::uint16_t>(r->little(2));
    if (r->bad) {
        return Malformed::kLength;
    }
    if (!inputsValid(*in)) {
        in->count = 0;
        return Malformed::kValue;
    }
    r->take(in->buttons, static_cast<std::size_t>(in->count) * 2);
    return Malformed::kNone;
}

Malformed readBody(ByteReader* r, Message* m) {
    switch (m->kind) {
        case MessageKind::kOpen: {
            m->open.protocol = static_cast<std::uint8_t>(r->byte());
            const Malformed why = readVersion(r, &m->open.version);
            m->open.local = readEndpoint(r);
            return why;
        }
        case MessageKind::kOpened:
            return readCode(r, m->code);
        case MessageKind::kJoin: {
            m->join.protocol = static_cast<std::uint8_t>(r->byte());
            Malformed why = readVersion(r, &m->join.version);
            const Malformed code = readCode(r, m->join.code);
            why = why != Malformed::kNone ? why : code;
            m->join.local = readEndpoint(r);
            return why;
        }
        case MessageKind::kRefused:
            m->refused = static_cast<Refusal>(r->byte());
            return refusalValid(m->refused) ? Malformed::kNone : Malformed::kValue;
        case MessageKind::kPeer:
            m->peer.seen = readEndpoint(r);
            m->peer.local = readEndpoint(r);
            m->peer.yours = readEndpoint(r);
            return Malformed::kNone;
        case MessageKind::kRelay:
        case MessageKind::kRelayQuick:
        case MessageKind::kRelayed:
            return readRest(r, &m->relay);
        case MessageKind::kClosed:
            m->closed = static_cast<Closing>(r->byte());
            return closingValid(m->closed) ? Malformed::kNone : Malformed::kValue;
        case MessageKind::kDirect:
            return Malformed::kNone;
        case MessageKind::kWatch: {
            m->join.protocol = static_cast<std::uint8_t>(r->byte());
            const Malformed why = readVersion(r, &m->join.version);
            const Malformed code = readCode(r, m->join.code);
            m->join.local = Endpoint{0, 0};
            return why != Malformed::kNone ? why : code;
        }
        case MessageKind::kWatching:
            return readCode(r, m->code);
        case MessageKind::kMatchStart:
            return readRest(r, &m->relay);
        case MessageKind::kMatchInputs:
            return readInputs(r, &m->inputs);
        case MessageKind::kMatchOver:
            m->ticks = static_cast<std::uint32_t>(r->little(4));
            return m->ticks <= kMatchTicksMax ? Malformed::kNone : Malformed::kValue;
        case MessageKind::kWatchers:
            m->watchers = static_cast<std::uint16_t>(r->little(2));
            return Malformed::kNone;
    }
    return Malformed::kKind;
}

bool messageValid(const Message& m) {
    switch (m.kind) {
        case MessageKind::kOpen:
            return versionValid(m.open.version);
        case MessageKind::kOpened:
            return allPrintable(m.code, kCodeLength);
        case MessageKind::kJoin:
            return versionValid(m.join.version) && allPrintable(m.join.code, kCodeLength);
        case MessageKind::kRefused:
            return refusalValid(m.refused);
        case MessageKind::kPeer:
            return true;
        case MessageKind::kRelay:
        case MessageKind::kRelayQuick:
        case MessageKind::kRelayed:
            return m.relay.size > 0 && m.relay.size <= kRelayMax;
        case MessageKind::kClosed:
            return closingValid(m.closed);
        case MessageKind::kDirect:
            return true;
        case MessageKind::kWatch:
            return versionValid(m.join.version) && allPrintable(m.join.code, kCodeLength);
        case MessageKind::kWatching:
            return allPrintable(m.code, kCodeLength);
        case MessageKind::kMatchStart:
            return m.relay.size > 0 && m.relay.size <= kRelayMax;
        case MessageKind::kMatchInputs:
            return inputsValid(m.inputs);
        case MessageKind::kMatchOver:
            return m.ticks <= kMatchTicksMax;
        case MessageKind::kWatchers:
            return true;
    }
    return false;
}

void writeBody(ByteWriter* w, const Message& m) {
    switch (m.kind) {
        case MessageKind::kOpen:
            w->byte(m.open.protocol);
            writeVersion(w, m.open.version);
            writeEndpoint(w, m.open.local);
            break;
        case MessageKind::kOpened:
            w->put(m.code, kCodeLength);
            break;
        case MessageKind::kJoin:
            w->byte(m.join.protocol);
            writeVersion(w, m.join.version);
            w->put(m.join.code, kCodeLength);
            writeEndpoint(w, m.join.local);
            break;
        case MessageKind::kRefused:
            w->byte(static_cast<std::uint8_t>(m.refused));
            break;
        case MessageKind::kPeer:
            writeEndpoint(w, m.peer.seen);
            writeEndpoint(w, m.peer.local);
            writeEndpoint(w, m.peer.yours);
            break;
        case MessageKind::kRelay:
        case MessageKind::kRelayQuick:
        case MessageKind::kRelayed:
            w->put(m.relay.bytes, m.relay.size);
            break;
        case MessageKind::kClosed:
            w->byte(static_cast<std::uint8_t>(m.closed));
            break;
        case MessageKind::kDirect:
            break;
        case MessageKind::kWatch:
            w->byte(m.join.protocol);
            writeVersion(w, m.join.version);
            w->put(m.join.code, kCodeLength);
            break;
        case MessageKind::kWatching:
            w->put(m.code, kCodeLength);
            break;
        case MessageKind::kMatchStart:
            w->put(m.relay.bytes, m.relay.size);
            break;
        case MessageKind::kMatchInputs:
            w->little(m.inputs.from, 4);
            w->little(m.inputs.count, 2);
            w->put(m.inputs.buttons, static_cast<std::size_t>(m.inputs.count) * 2);
            break;
        case MessageKind::kMatchOver:
            w->little(m.ticks, 4);
            break;
        case MessageKind::kWatchers:
            w->little(m.watchers, 2);
            break;
    }
}

}  // namespace

Malformed readMessage(const std::uint8_t* bytes, std::size_t size, Message* out) {
    if (size == 0 || size > kMessageMax) {
        return Malformed::kLength;
    }
    ByteReader r{bytes + 1, bytes + size, false};
    out->kind = static_cast<MessageKind>(bytes[0]);
    const Malformed why = readBody(&r, out);
    if (r.bad) {
        return Malformed::kLength;
    }
    if (why != Malformed::kNone) {
        return why;
    }
    return r.done() ? Malformed::kNone : Malformed::kLength;
}

std::size_t writeMessage(const Message& message, std::uint8_t* out) {
    if (!messageValid(message)) {
        return 0;
    }
    ByteWriter w{out, kMessageMax, 0, false};
    w.byte(static_cast<std::uint8_t>(message.kind));
    writeBody(&w, message);
    return w.overflow ? 0 : w.size;
}

GameVersion makeGameVersion(std::uint16_t rules, const char* game) {
    GameVersion v{};
    v.rules = rules;
    std::strncpy(v.game, game, kGameVersionBytes);
    return v;
}

bool sameGameVersion(const GameVersion& a, const GameVersion& b) {
    return a.rules == b.rules && std::strncmp(a.game, b.game, sizeof a.game) == 0;
}
