// refusal_flood: games that make the lobby server write to its log again and
// again, from local source addresses, for scripts/attack/logflood.sh. Each
// --from address, for S seconds (60 at most), as --mode says:
// - websockets: one WebSocket more than an address may have games (5 by
//   default), each reopened as soon as the server closes it, so the fifth
//   is refused again and again;
// - joins: --games games on ENet (5 by default: the fifth is refused and
//   comes back), each asking to join a room by a wrong code --rate times a
//   second, so each join is refused, soon for too many wrong codes;
// - open: one game on ENet that opens a room and stays, a player among the
//   flood.
//
//   refusal_flood --server ADDRESS:PORT --mode MODE --seconds S --from A [--from B ...]
//                 [--games N] [--rate N]
//
// Prints one line of what it sent and what came back.

#include <arpa/inet.h>
#include <enet/enet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "meet/message.h"
#include "platform/clock.h"
#include "ws_client.h"

namespace {

constexpr int kSourcesMax = 750;
constexpr int kGamesMax = 16;
constexpr long kAttemptsMax = 400000;  // WebSockets in all, whatever happens
constexpr Millis kRound = 2;

enum class Mode { kWebSockets, kJoins, kOpen };

struct Options {
    std::string address;
    int port = 0;
    Mode mode = Mode::kJoins;
    double seconds = 10;
    std::vector<std::string> from;
    int games = 5;
    int rate = 120;
};

struct Tally {
    long attempts = 0;  // WebSockets opened, ENet connections asked
    long refused = 0;   // refusals heard
    long joins = 0;     // joins sent
    long opened = 0;    // rooms opened
};

bool readMode(std::string_view text, Mode* mode) {
    if (text == "websockets" || text == "joins" || text == "open") {
        *mode = text == "websockets" ? Mode::kWebSockets
                : text == "joins"    ? Mode::kJoins
                                     : Mode::kOpen;
        return true;
    }
    return false;
}

bool readOptions(int argc, char** argv, Options* o) {
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string_view name = argv[k];
        const char* value = argv[k + 1];
        if (name == "--server") {
            if (!readServerPlace(value, &o->address, &o->port)) {
                return false;
            }
        } else if (name == "--mode") {
            if (!readMode(value, &o->mode)) {
                return false;
            }
        } else if (name == "--seconds") {
            o->seconds = std::atof(value);
        } else if (name == "--from" && o->from.size() < kSourcesMax) {
            o->from.emplace_back(value);
        } else if (name == "--games") {
            o->games = std::atoi(value);
        } else if (name == "--rate") {
            o->rate = std::atoi(value);
        } else {
            return false;
        }
    }
    // This machine only: the loopback, or the documentation's networks, which
    // only an attack's own namespace carries (scripts/attack/lib.sh).
    in_addr server{};
    const std::uint32_t at =
        inet_pton(AF_INET, o->address.c_str(), &server) == 1 ? ntohl(server.s_addr) : 0;
    const bool local = (at >> 24) == 127 || (at >> 8) == 0xCB0071 || (at >> 8) == 0xC63364 ||
                       (at >> 8) == 0xC00002;
    return local && o->port > 0 && !o->from.empty() && o->seconds > 0 && o->seconds <= 60 &&
           o->games >= 1 && o->games <= kGamesMax && o->rate >= 1 && o->rate <= 1000;
}

// WebSockets: each actor reopens as soon as its WebSocket closes.
struct Actor {
    const char* from;
    WsClient* client;  // null between two
};

void reopen(const Options& o, lws_context* context, std::deque<WsClient>* clients, Actor* a,
            Tally* tally) {
    if (tally->attempts >= kAttemptsMax) {
        return;
    }
    ++tally->attempts;
    clients->emplace_back();
    a->client = &clients->back();
    const WsPlace place{o.address.c_str(), o.port, "/lobby", "brevalis-lobby", a->from};
    if (!wsClientConnect(context, a->client, place, false)) {
        a->client = nullptr;
    }
}

int floodWebSockets(const Options& o, Tally* tally) {
    lws_context* context = wsClientContext(nullptr);
    if (context == nullptr) {
        std::fputs("refusal_flood: no libwebsockets context\n", stderr);
        return 1;
    }
    std::deque<WsClient> clients;  // one per attempt: a closed one's callbacks may still come
    std::vector<Actor> actors;
    for (const std::string& from : o.from) {
        for (int k = 0; k < o.games; ++k) {
            actors.push_back(Actor{from.c_str(), nullptr});
        }
    }
    const Millis end = clockNow() + static_cast<Millis>(o.seconds * 1000);
    while (clockNow() < end) {
        for (Actor& a : actors) {
            if (a.client != nullptr && a.client->closed) {
                tally->refused += a.client->got.empty() ? 0 : 1;
                a.client = nullptr;
            }
            if (a.client == nullptr) {
                reopen(o, context, &clients, &a, tally);
            }
        }
        wsClientService(context, 1);
    }
    lws_context_destroy(context);
    return 0;
}

// ENet: one host per source address, its games as its peers.
struct Source {
    ENetHost* host;
    std::vector<ENetPeer*> games;
    std::vector<Millis> nextJoin;
};

Message wrongJoin(std::mt19937* random) {
    Message m{};
    m.kind = MessageKind::kJoin;
    m.join.protocol = kLobbyProtocol;
    m.join.version = makeGameVersion(1, "flood");
    for (char& c : m.join.code) {
        c = "0123456789ABCDEFGHJKMNPQRSTVWXYZ"[(*random)() % 32];
    }
    return m;
}

Message openRoom() {
    Message m{};
    m.kind = MessageKind::kOpen;
    m.open = OpenRoom{kLobbyProtocol, makeGameVersion(1, "flood"), Endpoint{0, 0}};
    return m;
}

void sendReliably(ENetPeer* peer, const Message& m) {
    std::uint8_t bytes[kMessageMax];
    const std::size_t size = writeMessage(m, bytes);
    ENetPacket* packet = enet_packet_create(bytes, size, ENET_PACKET_FLAG_RELIABLE);
    if (packet != nullptr && enet_peer_send(peer, 0, packet) != 0) {
        enet_packet_destroy(packet);
    }
}

// What the server said to the source's games: refusals counted, a room opened.
void hear(Source* s, Tally* tally) {
    ENetEvent e;
    while (enet_host_service(s->host, &e, 0) > 0) {
        if (e.type != ENET_EVENT_TYPE_RECEIVE) {
            continue;
        }
        Message m{};
        if (readMessage(e.packet->data, e.packet->dataLength, &m) == Malformed::kNone) {
            tally->refused += m.kind == MessageKind::kRefused ? 1 : 0;
            tally->opened += m.kind == MessageKind::kOpened ? 1 : 0;
        }
        enet_packet_destroy(e.packet);
    }
}

void play(const Options& o, Source* s, Millis now, std::mt19937* random, Tally* tally) {
    ENetAddress server{};
    enet_address_set_host_ip(&server, o.address.c_str());
    server.port = static_cast<enet_uint16>(o.port);
    for (std::size_t g = 0; g < s->games.size(); ++g) {
        ENetPeer*& peer = s->games[g];
        if (peer != nullptr && peer->state == ENET_PEER_STATE_DISCONNECTED) {
            enet_peer_reset(peer);
            peer = nullptr;  // refused or gone: it comes back
        }
        if (peer == nullptr) {
            peer = enet_host_connect(s->host, &server, 2, 0);
            ++tally->attempts;
            s->nextJoin[g] = now;
            continue;
        }
        if (peer->state != ENET_PEER_STATE_CONNECTED || now < s->nextJoin[g]) {
            continue;
        }
        if (o.mode == Mode::kOpen) {
            sendReliably(peer, openRoom());
            s->nextJoin[g] = now + static_cast<Millis>(o.seconds * 1000) + 1000;  // once
            continue;
        }
        while (s->nextJoin[g] <= now) {
            sendReliably(peer, wrongJoin(random));
            ++tally->joins;
            s->nextJoin[g] += 1000 / o.rate;
        }
    }
}

int floodEnet(const Options& o, Tally* tally) {
    if (enet_initialize() != 0) {
        return 1;
    }
    const int games = o.mode == Mode::kOpen ? 1 : o.games;
    std::vector<Source> sources(o.from.size());
    for (std::size_t k = 0; k < sources.size(); ++k) {
        ENetAddress at{};
        if (enet_address_set_host_ip(&at, o.from[k].c_str()) != 0) {
            return 2;
        }
        sources[k].host = enet_host_create(&at, static_cast<std::size_t>(games), 2, 0, 0);
        if (sources[k].host == nullptr) {
            std::fprintf(stderr, "refusal_flood: cannot bind %s\n", o.from[k].c_str());
            return 1;
        }
        sources[k].games.assign(static_cast<std::size_t>(games), nullptr);
        sources[k].nextJoin.assign(static_cast<std::size_t>(games), 0);
    }
    std::mt19937 random(12345);
    const Millis end = clockNow() + static_cast<Millis>(o.seconds * 1000);
    while (clockNow() < end) {
        const Millis now = clockNow();
        for (Source& s : sources) {
            play(o, &s, now, &random, tally);
            hear(&s, tally);
        }
        clockSleep(kRound);
    }
    // Gone at once, as a game closed: the server writes its leaving now.
    for (Source& s : sources) {
        for (ENetPeer* peer : s.games) {
            if (peer != nullptr && peer->state == ENET_PEER_STATE_CONNECTED) {
                enet_peer_disconnect_now(peer, 0);
            }
        }
        enet_host_destroy(s.host);
    }
    enet_deinitialize();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!readOptions(argc, argv, &o)) {
        std::fputs(
            "usage: refusal_flood --server ADDRESS:PORT --mode websockets|joins|open"
            " --seconds S (60 at most) --from A [--from B ...] [--games N] [--rate N]\n",
            stderr);
        return 2;
    }
    Tally tally;
    const int status =
        o.mode == Mode::kWebSockets ? floodWebSockets(o, &tally) : floodEnet(o, &tally);
    std::printf("refusal_flood attempts=%ld joins=%ld refused=%ld opened=%ld\n", tally.attempts,
                tally.joins, tally.refused, tally.opened);
    return status;
}
