// enet_flood: what the lobby server's UDP side must hold against, from many
// source addresses of this machine, bounded in time.
//
//   enet_flood --server 127.0.0.1:PORT --from ADDRESS [--from ...] --requests RATE
//              [--seconds S] [--linger L]
//   enet_flood --server 127.0.0.1:PORT --from ADDRESS [--from ...] --silent GAMES
//              [--seconds S]
//
// --requests: ENet connection requests never completed, as from forged
// addresses, RATE a second over all the sources in turn, each with a new
// connection id, for S seconds; what comes back to the sources is counted
// until L seconds after the last. Prints
//   requests N bytes B answers M bytes C
// --silent: GAMES ENet games from each source that connect and never say
// anything, held S seconds; a game the server drops stays away. Each
// connects to the server's port at its own source address, where the server
// listens too (--address unset): an answer comes from the address it was
// sent to, and ENet takes answers only from there. Prints
//   silent connected N dropped M
//
// The sources are addresses of this machine: 127/8, or the documentation
// ranges a test's network namespace puts on its loopback. The server is on
// 127/8. Nothing else is ever sent to.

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

#include "enet_request.h"
#include "flood_addresses.h"
#include "platform/clock.h"

namespace {

constexpr std::size_t kMaxSources = 750;
constexpr int kMaxGames = 8;
constexpr Millis kRound = 10;  // ms
constexpr int kConnectsPerRound = 4;

struct Options {
    std::uint32_t server = 0;  // network order
    std::uint16_t port = 0;
    std::vector<std::uint32_t> sources;
    double seconds = 10;
    double linger = 3;
    long requests = 0;  // a second
    int silent = 0;     // games a source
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
        } else if (name == "--requests") {
            o->requests = std::atol(value);
        } else if (name == "--silent") {
            o->silent = std::atoi(value);
        } else if (name == "--seconds") {
            o->seconds = std::atof(value);
        } else if (name == "--linger") {
            o->linger = std::atof(value);
        } else {
            return false;
        }
    }
    bool sourcesOk = !o->sources.empty();
    for (const std::uint32_t s : o->sources) {
        sourcesOk = sourcesOk && (loopback(s) || documentation(s));
    }
    const bool oneMode = (o->requests > 0) != (o->silent > 0);
    return loopback(o->server) && o->port != 0 && sourcesOk && oneMode && o->requests <= 10000 &&
           o->silent <= kMaxGames && o->seconds > 0 && o->seconds <= 60 && o->linger >= 0 &&
           o->linger <= 30;
}

int openSocket(std::uint32_t address) {
    const int udp = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = address;
    if (udp >= 0 && bind(udp, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        close(udp);
        return -1;
    }
    return udp;
}

struct Tally {
    long datagrams;
    long bytes;
};

void takeAnswers(const std::vector<int>& sockets, Tally* in) {
    std::uint8_t bytes[2048];
    for (const int udp : sockets) {
        for (ssize_t n; (n = recv(udp, bytes, sizeof bytes, 0)) >= 0;) {
            ++in->datagrams;
            in->bytes += n;
        }
    }
}

int floodRequests(const Options& o) {
    std::vector<int> sockets;
    for (const std::uint32_t s : o.sources) {
        sockets.push_back(openSocket(s));
        if (sockets.back() < 0) {
            std::fprintf(stderr, "enet_flood: cannot bind a source address\n");
            return 1;
        }
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(o.port);
    to.sin_addr.s_addr = o.server;
    std::mt19937 random(2024);
    Tally out{};
    Tally in{};
    const Millis start = clockNow();
    const Millis end = start + static_cast<Millis>(o.seconds * 1000);
    const Millis quiet = end + static_cast<Millis>(o.linger * 1000);
    std::size_t next = 0;
    for (Millis now = start; now < quiet; now = clockNow()) {
        const long due = std::min(now, end) - start < 0
                             ? 0
                             : static_cast<long>((std::min(now, end) - start) * o.requests / 1000);
        for (; out.datagrams < due; ++out.datagrams) {
            std::uint8_t request[kRequestBytes];
            const std::size_t size = writeConnectionRequest(
                request, static_cast<std::uint32_t>(random()), static_cast<std::uint16_t>(now));
            sendto(sockets[next], request, size, 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to);
            out.bytes += static_cast<long>(size);
            next = (next + 1) % sockets.size();
        }
        takeAnswers(sockets, &in);
        clockSleep(kRound);
    }
    for (const int udp : sockets) {
        close(udp);
    }
    std::printf("requests %ld bytes %ld answers %ld bytes %ld\n", out.datagrams, out.bytes,
                in.datagrams, in.bytes);
    return 0;
}

// One source's games: its host, and how many of them are connected or on
// their way.
struct Silent {
    ENetHost* host;
    ENetAddress server;
    int asked;  // connections under way or made, never more than --silent
};

int holdSilent(const Options& o) {
    if (enet_initialize() != 0) {
        return 1;
    }
    std::vector<Silent> sources;
    for (const std::uint32_t s : o.sources) {
        ENetAddress from{};
        from.host = s;
        ENetHost* host = enet_host_create(&from, static_cast<std::size_t>(o.silent), 2, 0, 0);
        if (host == nullptr) {
            std::fprintf(stderr, "enet_flood: cannot bind a source address\n");
            return 1;
        }
        sources.push_back(Silent{host, ENetAddress{s, o.port}, 0});
    }
    long connected = 0;
    long dropped = 0;
    std::size_t next = 0;
    const Millis end = clockNow() + static_cast<Millis>(o.seconds * 1000);
    while (clockNow() < end) {
        // A few connections a round, the sources in turn, as games come: a
        // connection refused or unanswered is asked again; one dropped once
        // connected is not.
        for (int k = 0; k < kConnectsPerRound; ++k, next = (next + 1) % sources.size()) {
            Silent& s = sources[next];
            if (s.asked < o.silent && enet_host_connect(s.host, &s.server, 2, 0) != nullptr) {
                ++s.asked;
            }
        }
        for (Silent& s : sources) {
            ENetEvent e;
            while (enet_host_service(s.host, &e, 0) > 0) {
                if (e.type == ENET_EVENT_TYPE_CONNECT) {
                    ++connected;
                    e.peer->data = &connected;  // came: its going is the server's doing
                } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                    if (e.peer->data != nullptr) {
                        ++dropped;
                    } else {
                        --s.asked;
                    }
                } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    enet_packet_destroy(e.packet);
                }
            }
        }
        clockSleep(kRound);
    }
    for (const Silent& s : sources) {
        enet_host_destroy(s.host);
    }
    enet_deinitialize();
    std::printf("silent connected %ld dropped %ld\n", connected, dropped);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!readOptions(argc, argv, &o)) {
        std::fprintf(stderr,
                     "usage: enet_flood --server 127.0.0.1:PORT --from ADDRESS [--from ...]"
                     " (--requests RATE [--linger L] | --silent GAMES) [--seconds S]\n");
        return 2;
    }
    return o.requests > 0 ? floodRequests(o) : holdSilent(o);
}
