// ws_side: one game on the lobby server's WebSocket, as a page plays it:
// opens a room or joins one by its code, then relays packets to the other
// game at a match's pace for a while and counts what comes back. For the
// server's tests (TLS, abuse) and end-to-end tests beside real games.
//
//   ws_side --server 127.0.0.1:PORT (--host | --join CODE) [--ca FILE]
//           [--from ADDRESS] [--no-protocol] [--rate N] [--size N] [--deaf]
//           [--seconds S]
//
// --ca FILE speaks wss:// and checks the server's certificate against FILE;
// --from connects from that local address; --size N sends packets of N
// bytes (24, an inputs packet's, by default); --deaf stops reading once the
// other game came, as a game that never reads what it is sent.
// Prints `code CODE` (host), `peer seen A.B.C.D:PORT` once both are in,
// `received N of M` (the other's packets that came, of those it was to send)
// and `end`; `refused N`, or `closed N` before the other came, with status 3;
// status 2 when nothing works in time.

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "meet/message.h"
#include "ws_client.h"

namespace {

constexpr std::int64_t kMeetWithinMs = 10000;
constexpr std::int64_t kDrainMs = 1000;  // after the last send, for the last to arrive
constexpr int kReliableEvery = 30;       // a report among the inputs, as a match sends

struct Options {
    std::string address = "127.0.0.1";
    int port = 0;
    const char* ca = nullptr;
    const char* from = nullptr;
    const char* join = nullptr;
    bool host = false;
    bool protocol = true;
    int rate = 60;
    int size = 24;
    bool deaf = false;
    double seconds = 2;
};

std::int64_t nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool readOptions(int argc, char** argv, Options* o) {
    for (int k = 1; k < argc; ++k) {
        const std::string_view name = argv[k];
        const char* value = k + 1 < argc ? argv[k + 1] : nullptr;
        if (name == "--host") {
            o->host = true;
        } else if (name == "--no-protocol") {
            o->protocol = false;
        } else if (name == "--deaf") {
            o->deaf = true;
        } else if (value == nullptr) {
            return false;
        } else if (name == "--server") {
            if (!readServerPlace(argv[++k], &o->address, &o->port)) {
                return false;
            }
        } else if (name == "--join") {
            o->join = argv[++k];
        } else if (name == "--ca") {
            o->ca = argv[++k];
        } else if (name == "--from") {
            o->from = argv[++k];
        } else if (name == "--rate") {
            o->rate = std::atoi(argv[++k]);
        } else if (name == "--size") {
            o->size = std::atoi(argv[++k]);
        } else if (name == "--seconds") {
            o->seconds = std::atof(argv[++k]);
        } else {
            return false;
        }
    }
    return o->port > 0 && (o->host != (o->join != nullptr)) && o->rate > 0 && o->rate <= 1000 &&
           o->size >= 4 && o->size <= static_cast<int>(kRelayMax);
}

void send(WsClient* c, const Message& m) {
    std::uint8_t bytes[kMessageMax];
    wsClientSend(c, bytes, writeMessage(m, bytes));
}

// The game's packet of `size` bytes: its number first.
Message packet(std::uint32_t number, int size) {
    Message m{};
    m.kind = number % kReliableEvery == 0 ? MessageKind::kRelay : MessageKind::kRelayQuick;
    m.relay.size = static_cast<std::uint16_t>(size);
    std::memcpy(m.relay.bytes, &number, sizeof number);
    return m;
}

struct Side {
    WsClient game{};
    std::size_t read = 0;  // messages of game.got handled
    bool met = false;
    std::uint32_t received = 0;
    int status = -1;  // set when the run ends early
};

void take(Side* s, const Message& m) {
    switch (m.kind) {
        case MessageKind::kOpened:
            std::printf("code %.*s\n", kCodeLength, m.code);
            break;
        case MessageKind::kPeer: {
            const auto* b = reinterpret_cast<const std::uint8_t*>(&m.peer.seen.host);
            std::printf("peer seen %u.%u.%u.%u:%u\n", b[0], b[1], b[2], b[3], m.peer.seen.port);
            s->met = true;
            break;
        }
        case MessageKind::kRelayed: {
            ++s->received;
            break;
        }
        case MessageKind::kRefused:
            std::printf("refused %u\n", static_cast<unsigned>(m.refused));
            s->status = 3;
            break;
        case MessageKind::kClosed:
            // The other went: the end of the run, or of a meeting that never was.
            std::printf("closed %u\n", static_cast<unsigned>(m.closed));
            s->status = s->met ? 0 : 3;
            break;
        default:
            break;
    }
    std::fflush(stdout);
}

void readNew(Side* s) {
    for (; s->read < s->game.got.size(); ++s->read) {
        const auto& bytes = s->game.got[s->read];
        Message m{};
        if (readMessage(bytes.data(), bytes.size(), &m) == Malformed::kNone) {
            take(s, m);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!readOptions(argc, argv, &o)) {
        std::fputs(
            "usage: ws_side --server HOST:PORT (--host | --join CODE) [--ca FILE]"
            " [--from ADDRESS] [--no-protocol] [--rate N] [--size N] [--deaf] [--seconds S]\n",
            stderr);
        return 2;
    }
    lws_context* context = wsClientContext(o.ca);
    Side s;
    const WsPlace place{o.address.c_str(), o.port, "/lobby",
                        o.protocol ? "brevalis-lobby" : nullptr, o.from};
    if (context == nullptr || !wsClientConnect(context, &s.game, place, o.ca != nullptr)) {
        std::fprintf(stderr, "ws_side: cannot connect\n");
        return 2;
    }
    Message hello{};
    if (o.host) {
        hello.kind = MessageKind::kOpen;
        hello.open = OpenRoom{kLobbyProtocol, makeGameVersion(1, "1.1.0"), Endpoint{}};
    } else {
        hello.kind = MessageKind::kJoin;
        hello.join = JoinRoom{kLobbyProtocol, makeGameVersion(1, "1.1.0"), {}, Endpoint{}};
        std::memcpy(hello.join.code, o.join,
                    std::min<std::size_t>(std::strlen(o.join), kCodeLength));
    }
    send(&s.game, hello);
    const std::int64_t meetBy = nowMs() + kMeetWithinMs;
    while (!s.met && s.status < 0 && !s.game.closed && nowMs() < meetBy) {
        wsClientService(context, 5);
        readNew(&s);
    }
    int status = s.met ? 0 : (s.status >= 0 ? s.status : 2);
    if (s.met) {
        const auto total = static_cast<std::uint32_t>(o.rate * o.seconds);
        const std::int64_t start = nowMs();
        std::uint32_t sent = 0;
        if (o.deaf) {
            lws_rx_flow_control(s.game.wsi, 0);
        }
        while (s.status < 0 && !s.game.closed &&
               nowMs() < start + static_cast<std::int64_t>(o.seconds * 1000) + kDrainMs) {
            const auto due = static_cast<std::uint32_t>((nowMs() - start) * o.rate / 1000);
            for (; sent < std::min(due, total); ++sent) {
                send(&s.game, packet(sent, o.size));
            }
            wsClientService(context, 2);
            readNew(&s);
        }
        std::printf("received %" PRIu32 " of %" PRIu32 "\n", s.received, total);
        status = s.status > 0 ? s.status : 0;
    }
    std::puts("end");
    lws_context_destroy(context);
    return status;
}
