/*
 * Turns messages into bytes and back: a kind byte, then a body laid out by the kind, with numbers
 * in little-endian order. readMessage runs a Reader over the bytes and writeMessage fills a buffer
 * through a Writer; readBody and writeBody must name the same fields in the same order. The two
 * sides apply the same tests for printable text, enum ranges and relay size, so what writeMessage
 * accepts, readMessage can take in.
 */
#include "server/message.h"

#include <cstring>

namespace {

// Reads fields in order; any read past the end marks the whole read short.
struct Reader {
    const std::uint8_t* at;
    std::size_t left;
    bool shortRead;
};

bool take(Reader* r, std::size_t size) {
    if (r->left < size) {
        // With left at 0, later reads of a byte or more fail as well, so callers may read on and
        // look at shortRead once at the end.
        r->shortRead = true;
        r->left = 0;
        return false;
    }
    return true;
}

std::uint32_t readLittle(Reader* r, int bytes) {
    if (!take(r, static_cast<std::size_t>(bytes))) {
        return 0;
    }
    std::uint32_t value = 0;
    for (int k = 0; k < bytes; ++k) {
        // The lowest byte comes first: 34 12 in hex reads as 0x1234. The value holds 32 bits, so
        // bytes may be 4 at most.
        value |= static_cast<std::uint32_t>(r->at[k]) << (8 * k);
    }
    r->at += bytes;
    r->left -= static_cast<std::size_t>(bytes);
    return value;
}

void readRaw(Reader* r, void* out, std::size_t size) {
    if (!take(r, size)) {
        return;
    }
    std::memcpy(out, r->at, size);
    r->at += size;
    r->left -= size;
}

// size is both the bytes written so far and the place of the next one. No bound is checked, so the
// buffer must be large enough for the whole message.
struct Writer {
    std::uint8_t* at;
    std::size_t size;
};

void writeLittle(Writer* w, std::uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) {
        w->at[w->size++] = static_cast<std::uint8_t>(value >> (8 * k));
    }
}

void writeRaw(Writer* w, const void* bytes, std::size_t size) {
    std::memcpy(w->at + w->size, bytes, size);
    w->size += size;
}

bool printable(char c) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned they fail the second.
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
Endpoint readEndpoint(Reader* r) {
    Endpoint e{};
    readRaw(r, &e.host, 4);
    e.port = static_cast<std::uint16_t>(readLittle(r, 2));
    return e;
}

void writeEndpoint(Writer* w, const Endpoint& e) {
    writeRaw(w, &e.host, 4);
    writeLittle(w, e.port, 2);
}

Malformed readVersion(Reader* r, GameVersion* v) {
    v->rules = static_cast<std::uint16_t>(readLittle(r, 2));
    const std::uint32_t length = readLittle(r, 1);
    // Tested before the text is read, as the length comes from the sender and the copy goes into a
    // fixed array.
    if (length > kGameVersionBytes) {
        return Malformed::kValue;
    }
    std::memset(v->game, 0, sizeof v->game);
    readRaw(r, v->game, length);
    if (r->shortRead) {
        v->game[0] = '\0';
        return Malformed::kLength;
    }
    // A zero byte is not printable, so text with one inside is refused. The length found later by
    // strnlen is thus the one that was sent.
    return allPrintable(v->game, length) ? Malformed::kNone : Malformed::kValue;
}

bool versionValid(const GameVersion& v) {
    // strnlen stops at the end of the array, so text without a terminator is measured without
    // reading past it.
    const std::size_t length = strnlen(v.game, sizeof v.game);
    return length <= kGameVersionBytes && allPrintable(v.game, length);
}

void writeVersion(Writer* w, const GameVersion& v) {
    const std::size_t length = strnlen(v.game, sizeof v.game);
    writeLittle(w, v.rules, 2);
    writeLittle(w, static_cast<std::uint32_t>(length), 1);
    writeRaw(w, v.game, length);
}

Malformed readCode(Reader* r, char* code) {
    readRaw(r, code, kCodeLength);
    if (r->shortRead) {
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

Malformed readBody(Reader* r, Message* m) {
    switch (m->kind) {
        case MessageKind::kOpen: {
            m->open.protocol = static_cast<std::uint8_t>(readLittle(r, 1));
            const Malformed why = readVersion(r, &m->open.version);
            m->open.local = readEndpoint(r);
            return why;
        }
        case MessageKind::kOpened:
            return readCode(r, m->code);
        case MessageKind::kJoin: {
            m->join.protocol = static_cast<std::uint8_t>(readLittle(r, 1));
            Malformed why = readVersion(r, &m->join.version);
            // The code is read even when the version was bad, and the version's verdict is the one
            // kept if both are.
            const Malformed code = readCode(r, m->join.code);
            why = why != Malformed::kNone ? why : code;
            m->join.local = readEndpoint(r);
            return why;
        }
        case MessageKind::kRefused:
            m->refused = static_cast<Refusal>(readLittle(r, 1));
            return refusalValid(m->refused) ? Malformed::kNone : Malformed::kValue;
        case MessageKind::kPeer:
            // No verdict is needed here, since any address and port will do; readMessage notices a
            // short read.
            m->peer.seen = readEndpoint(r);
            m->peer.local = readEndpoint(r);
            return Malformed::kNone;
        case MessageKind::kRelay:
        case MessageKind::kRelayed:
            // The rest of the message, whatever it holds; never empty.
            if (r->left == 0 || r->left > kRelayMax) {
                return r->left == 0 ? Malformed::kLength : Malformed::kValue;
            }
            // The size is stored first, because readRaw brings r->left down to 0.
            m->relay.size = static_cast<std::uint16_t>(r->left);
            readRaw(r, m->relay.bytes, r->left);
            return Malformed::kNone;
        case MessageKind::kClosed:
            m->closed = static_cast<Closing>(readLittle(r, 1));
            return closingValid(m->closed) ? Malformed::kNone : Malformed::kValue;
    }
    // Reached by a kind that has no case above, as the kind byte is cast without a test.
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
        case MessageKind::kRelayed:
            return m.relay.size > 0 && m.relay.size <= kRelayMax;
        case MessageKind::kClosed:
            return closingValid(m.closed);
    }
    return false;
}

void writeBody(Writer* w, const Message& m) {
    switch (m.kind) {
        case MessageKind::kOpen:
            writeLittle(w, m.open.protocol, 1);
            writeVersion(w, m.open.version);
            writeEndpoint(w, m.open.local);
            break;
        case MessageKind::kOpened:
            writeRaw(w, m.code, kCodeLength);
            break;
        case MessageKind::kJoin:
            writeLittle(w, m.join.protocol, 1);
            writeVersion(w, m.join.version);
            writeRaw(w, m.join.code, kCodeLength);
            writeEndpoint(w, m.join.local);
            break;
        case MessageKind::kRefused:
            writeLittle(w, static_cast<std::uint8_t>(m.refused), 1);
            break;
        case MessageKind::kPeer:
            writeEndpoint(w, m.peer.seen);
            writeEndpoint(w, m.peer.local);
            break;
        case MessageKind::kRelay:
        case MessageKind::kRelayed:
            writeRaw(w, m.relay.bytes, m.relay.size);
            break;
        case MessageKind::kClosed:
            writeLittle(w, static_cast<std::uint8_t>(m.closed), 1);
            break;
    }
}

}  // namespace

Malformed readMessage(const std::uint8_t* bytes, std::size_t size, Message* out) {
    if (size == 0 || size > kMessageMax) {
        return Malformed::kLength;
    }
    // The kind byte is already taken, so the reader starts after it with size - 1 bytes.
    Reader r{bytes + 1, size - 1, false};
    out->kind = static_cast<MessageKind>(bytes[0]);
    const Malformed why = readBody(&r, out);
    // A short read goes before the verdict of readBody, because the zeros that stand in for
    // lacking bytes may have failed a test there. On any result but kNone, *out may be partly
    // filled.
    if (r.shortRead) {
        return Malformed::kLength;
    }
    if (why != Malformed::kNone) {
        return why;
    }
    // A body must use up its bytes exactly, so leftovers are refused too.
    return r.left != 0 ? Malformed::kLength : Malformed::kNone;
}

std::size_t writeMessage(const Message& message, std::uint8_t* out) {
    // Tested before anything is written: writeBody trusts the relay size and the text lengths, and
    // a return of 0 leaves the buffer untouched.
    if (!messageValid(message)) {
        return 0;
    }
    Writer w{out, 0};
    writeLittle(&w, static_cast<std::uint8_t>(message.kind), 1);
    writeBody(&w, message);
    return w.size;
}

GameVersion makeGameVersion(std::uint16_t rules, const char* game) {
    GameVersion v{};
    v.rules = rules;
    // Copies at most kGameVersionBytes characters, so a longer name is cut without notice, and two
    // names that differ only after that point count as the same version.
    std::strncpy(v.game, game, kGameVersionBytes);
    return v;
}

bool sameGameVersion(const GameVersion& a, const GameVersion& b) {
    // strncmp stops at the terminator, so bytes after it do not matter, and at the array's end if
    // there is none.
    return a.rules == b.rules && std::strncmp(a.game, b.game, sizeof a.game) == 0;
}
