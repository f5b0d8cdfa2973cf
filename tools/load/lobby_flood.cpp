// lobby_flood: abuse for the lobby server, bounded in time and count, from
// one or more local source addresses (all of 127/8 is this machine's
// loopback, so the server sees each as a distinct address).
//
//   lobby_flood --server 127.0.0.1:PORT --from 127.0.0.2 [--from ...]
//               [--seconds S] [--datagrams N]
//
// From each source, over S seconds (10 at most 30), at most N datagrams
// (20000 by default) of:
// - junk: random bytes of random length, and lobby messages sent bare;
// - ENet connection requests never completed, each with a new connection id;
// - games that connect for real, more than an address may have, and then
//   send junk messages, messages only the server sends, relays outside any
//   room, wrong codes, a room's host relaying more than the rate allows and
//   announcing a direct link it has no guest for; they leave and come back.
// Prints what it sent.

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "flood_addresses.h"
#include "meet/message.h"
#include "platform/clock.h"

namespace {

constexpr int kGamesPerSource = 6;  // beyond the server's default of 4 an address
constexpr int kMaxSources = 16;
constexpr Millis kRound = 5;  // ms between two rounds of abuse

struct Options {
    std::uint32_t server = 0;  // network order
    std::uint16_t port = 0;
    std::vector<std::uint32_t> sources;
    double seconds = 10;
    long datagrams = 20000;
};

bool readOptions(int argc, char** argv, Options* o) {
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string_view name = argv[k];
        const char* value = argv[k + 1];
        if (name == "--server") {
            if (!readServerAddress(value, &o->server, &o->port)) {
                return false;
            }
        } else if (name == "--from" && o->sources.size() < kMaxSources) {
            o->sources.push_back(ipv4(value));
        } else if (name == "--seconds") {
            o->seconds = std::atof(value);
        } else if (name == "--datagrams") {
            o->datagrams = std::atol(value);
        } else {
            return false;
        }
    }
    // Loopback only: this is a test's tool.
    bool sourcesOk = !o->sources.empty();
    for (const std::uint32_t s : o->sources) {
        sourcesOk = sourcesOk && loopback(s);
    }
    return loopback(o->server) && o->port != 0 && sourcesOk && o->seconds > 0 && o->seconds <= 30 &&
           o->datagrams > 0;
}

struct Sent {
    long junk;
    long requests;
    long messages;
    long connects;
};

// One source address: a bare socket and an ENet host with its games.
struct Source {
    int udp;
    ENetHost* host;
    ENetPeer* games[kGamesPerSource];
    long datagrams;  // bare ones sent so far
};

std::uint32_t draw(std::mt19937* random) {
    return static_cast<std::uint32_t>((*random)());
}

void put16(std::uint8_t* at, std::uint16_t v) {
    v = htons(v);
    std::memcpy(at, &v, 2);
}

void put32(std::uint8_t* at, std::uint32_t v) {
    v = htonl(v);
    std::memcpy(at, &v, 4);
}

// An ENet connection request, as a client's first datagram: the header with
// its sent time, then the connect command.
std::size_t connectionRequest(std::uint8_t* out, std::uint32_t connectId) {
    std::memset(out, 0, 48);
    put16(out, 0x0fff | 0x8000);  // no peer yet, sent time present
    put16(out + 2, static_cast<std::uint16_t>(clockNow()));
    out[4] = 2 | 0x80;  // connect, acknowledge it
    out[5] = 0xff;
    put16(out + 6, 1);
    put16(out + 8, 0);       // outgoing peer id
    put32(out + 12, 1392);   // mtu
    put32(out + 16, 65536);  // window
    put32(out + 20, 2);      // channels
    put32(out + 40, connectId);
    return 48;
}

void sendBare(const Options& o, Source* s, std::mt19937* random, Sent* sent) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(o.port);
    to.sin_addr.s_addr = o.server;
    std::uint8_t bytes[1400];
    const std::uint32_t pick = draw(random) % 4;
    std::size_t size = 0;
    if (pick == 0) {
        size = connectionRequest(bytes, draw(random));
        ++sent->requests;
    } else if (pick == 1) {
        bytes[0] = static_cast<std::uint8_t>(MessageKind::kJoin);  // a lobby message, bare
        size = 1 + draw(random) % 40;
        for (std::size_t k = 1; k < size; ++k) {
            bytes[k] = static_cast<std::uint8_t>(draw(random));
        }
        ++sent->junk;
    } else {
        size = draw(random) % sizeof bytes;
        for (std::size_t k = 0; k < size; ++k) {
            bytes[k] = static_cast<std::uint8_t>(draw(random));
        }
        ++sent->junk;
    }
    sendto(s->udp, bytes, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ++s->datagrams;
}

void sendMessage(ENetPeer* peer, const Message& m, enet_uint8 channel, enet_uint32 flags) {
    std::uint8_t bytes[kMessageMax];
    const std::size_t size = writeMessage(m, bytes);
    ENetPacket* packet = enet_packet_create(bytes, size, flags);
    if (packet != nullptr && enet_peer_send(peer, channel, packet) != 0) {
        enet_packet_destroy(packet);
    }
}

Message abusiveMessage(int game, std::mt19937* random) {
    Message m{};
    switch (draw(random) % 6) {
        case 0:
            m.kind = MessageKind::kJoin;  // a wrong code, most likely
            m.join.protocol = kLobbyProtocol;
            m.join.version = makeGameVersion(1, "flood");
            for (char& c : m.join.code) {
                c = "0123456789ABCDEFGHJKMNPQRSTVWXYZ"[draw(random) % 32];
            }
            return m;
        case 1:
            m.kind = MessageKind::kOpen;
            m.open = OpenRoom{kLobbyProtocol, makeGameVersion(1, "flood"), Endpoint{0, 0}};
            return m;
        case 2:
            m.kind = MessageKind::kDirect;  // nobody's host of a full room here
            return m;
        case 3:
            m.kind = MessageKind::kClosed;  // only the server sends it
            m.closed = Closing::kHostLeft;
            return m;
        default:
            m.kind = MessageKind::kRelay;  // outside a room, or to a room without its guest
            m.relay.size = static_cast<std::uint16_t>(1 + draw(random) % kRelayMax);
            m.relay.bytes[0] = static_cast<std::uint8_t>(game);
            return m;
    }
}

void abuseGames(Source* s, std::mt19937* random, Sent* sent) {
    for (int g = 0; g < kGamesPerSource; ++g) {
        ENetPeer* peer = s->games[g];
        if (peer == nullptr || peer->state == ENET_PEER_STATE_DISCONNECTED) {
            s->games[g] = nullptr;  // refused or gone: it connects again
            continue;
        }
        if (peer->state != ENET_PEER_STATE_CONNECTED) {
            continue;
        }
        // A message a round, beyond the rate; some of them junk.
        const std::uint32_t pick = draw(random) % 8;
        if (pick < 2) {
            // No such kind; a join cut short.
            const std::uint8_t junk[3] = {pick == 0 ? std::uint8_t{0x42} : std::uint8_t{3}, 1, 0};
            ENetPacket* p = enet_packet_create(junk, sizeof junk, ENET_PACKET_FLAG_RELIABLE);
            if (p != nullptr && enet_peer_send(peer, 0, p) != 0) {
                enet_packet_destroy(p);
            }
        } else {
            sendMessage(peer, abusiveMessage(g, random), 1, ENET_PACKET_FLAG_UNSEQUENCED);
        }
        ++sent->messages;
        if (draw(random) % 200 == 0) {
            enet_peer_disconnect_now(peer, 0);  // and back next round
            s->games[g] = nullptr;
        }
    }
}

void connectGames(const Options& o, Source* s, Sent* sent) {
    ENetAddress server{};
    server.host = o.server;
    server.port = o.port;
    for (ENetPeer*& game : s->games) {
        if (game == nullptr) {
            game = enet_host_connect(s->host, &server, 2, 0);
            ++sent->connects;
        }
    }
}

void drain(ENetHost* host) {
    ENetEvent e;
    while (enet_host_service(host, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(e.packet);
        }
    }
}

bool openSource(std::uint32_t address, Source* s) {
    *s = Source{};
    s->udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = address;
    if (s->udp < 0 || bind(s->udp, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        return false;
    }
    ENetAddress from{};
    from.host = address;
    s->host = enet_host_create(&from, kGamesPerSource, 2, 0, 0);
    return s->host != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!readOptions(argc, argv, &o)) {
        std::fprintf(stderr,
                     "usage: lobby_flood --server 127.0.0.1:PORT --from 127.0.0.N [--from ...]"
                     " [--seconds S (30 at most)] [--datagrams N]\n");
        return 2;
    }
    if (enet_initialize() != 0) {
        return 1;
    }
    std::vector<Source> sources(o.sources.size());
    for (std::size_t k = 0; k < sources.size(); ++k) {
        if (!openSource(o.sources[k], &sources[k])) {
            std::fprintf(stderr, "lobby_flood: cannot bind a source address\n");
            return 1;
        }
    }
    std::mt19937 random(12345);
    Sent sent{};
    const Millis end = clockNow() + static_cast<Millis>(o.seconds * 1000);
    const long perRound = std::max(
        1L, static_cast<long>(static_cast<double>(o.datagrams * kRound) / (o.seconds * 1000.0)));
    while (clockNow() < end) {
        for (Source& s : sources) {
            for (long k = 0; k < perRound && s.datagrams < o.datagrams; ++k) {
                sendBare(o, &s, &random, &sent);
            }
            connectGames(o, &s, &sent);
            abuseGames(&s, &random, &sent);
            drain(s.host);
        }
        clockSleep(kRound);
    }
    for (Source& s : sources) {
        enet_host_destroy(s.host);
        close(s.udp);
    }
    enet_deinitialize();
    std::printf("flood junk=%ld requests=%ld messages=%ld connects=%ld\n", sent.junk, sent.requests,
                sent.messages, sent.connects);
    return 0;
}
