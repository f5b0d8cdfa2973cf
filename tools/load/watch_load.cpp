// watch_load: watched matches through a running brevalis-server, to check
// that watchers cost the players nothing and to measure what they cost the
// server.
//
//   watch_load --server 127.0.0.1:PORT [--matches N] [--watchers W] [--extra E]
//              [--seconds S] [--stall] [--pid PID]
//
// Opens N rooms, two ENet games each (open, join by the code), and seats W
// ENet watchers at each by its code; E more a room then ask for a seat and
// must be refused (no seat). Then for S seconds each game sends 60 relay
// messages a second, unsequenced on channel 1, as relay_load's do, and each
// host uploads its match as a game does: its start once, the confirmed
// inputs four ticks at a time, and the end. The watchers check what they
// are handed byte for byte: the start, every tick from 0, the end. With
// --stall the watchers stop servicing their ENet host once seated, as a
// watcher that stops reading. With --pid, the server's CPU time over the
// play and its resident memory at the end are read from /proc. Prints one
// line of `name=value` figures; exits 1 when a game lost its room.

#include <enet/enet.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "load_figures.h"
#include "meet/message.h"

namespace {

constexpr std::int64_t kTickNs = 1000000000 / 60;
constexpr std::int64_t kSetupNs = 20000000000;
constexpr std::int64_t kDrainNs = 5000000000;     // for the watchers to be handed the end
constexpr std::size_t kRelayBytes = 25;           // a relay message of an inputs packet's size
constexpr std::size_t kStartBytes = 400;          // the match's start packet
constexpr std::uint32_t kUploadEvery = 4;         // ticks in one upload, as the game sends them
constexpr std::int64_t kServiceAllNs = 20000000;  // resends and pings of quiet hosts

struct Options {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    int matches = 1;
    int watchers = 0;
    int extra = 0;
    double seconds = 10;
    bool stall = false;
    long pid = 0;
};

bool readOptions(int argc, char** argv, Options* o) {
    for (int k = 1; k < argc; ++k) {
        const std::string_view name = argv[k];
        if (name == "--stall") {
            o->stall = true;
            continue;
        }
        if (k + 1 >= argc) {
            return false;
        }
        const char* value = argv[++k];
        if (name == "--server") {
            const char* colon = std::strrchr(value, ':');
            if (colon == nullptr) {
                return false;
            }
            o->host.assign(value, colon);
            o->port = static_cast<std::uint16_t>(std::atoi(colon + 1));
        } else if (name == "--matches") {
            o->matches = std::atoi(value);
        } else if (name == "--watchers") {
            o->watchers = std::atoi(value);
        } else if (name == "--extra") {
            o->extra = std::atoi(value);
        } else if (name == "--seconds") {
            o->seconds = std::atof(value);
        } else if (name == "--pid") {
            o->pid = std::atol(value);
        } else {
            return false;
        }
    }
    return o->port != 0 && o->matches > 0 && o->matches <= 64 && o->watchers >= 0 &&
           o->watchers <= 256 && o->extra >= 0 && o->extra <= 16 && o->seconds > 0;
}

// The match's own bytes, so a watcher can check what it is handed.
std::uint8_t startByte(int match, std::size_t at) {
    return static_cast<std::uint8_t>(at * 31 + static_cast<std::size_t>(match));
}

std::uint8_t buttonAt(int match, std::uint32_t tick, int player) {
    return static_cast<std::uint8_t>(tick * 7 + static_cast<std::uint32_t>(player) * 101 +
                                     static_cast<std::uint32_t>(match) * 13);
}

enum class Role : std::uint8_t { kHost, kGuest, kWatcher, kExtra };

// One game of the load: a player or a watcher, and what it counted.
struct Side {
    Role role;
    int match;
    ENetPeer* peer;
    bool ready;  // a player met its room; a watcher got its seat
    bool refused;
    bool lost;  // its room or its server went
    // A player's relayed packets.
    std::uint64_t relayed;
    // A watcher's check of what it was handed.
    std::uint64_t bytes;
    bool startOk;
    std::uint32_t ticks;  // handed in order and as uploaded
    std::uint32_t wrong;  // messages out of order or with other bytes
    bool over;
};

struct Match {
    char code[kCodeLength];
    bool opened;
    std::uint32_t uploaded;  // ticks
};

struct Load {
    Options options;
    ENetAddress server;
    ENetHost* players;                // every match's host and guest
    std::vector<ENetHost*> watching;  // a match's watchers and extras each
    std::vector<Side> sides;          // a match's host at 2m, its guest at 2m + 1, then watchers
    std::vector<Match> matches;
    std::uint32_t ticks;          // each match plays
    bool stalled;                 // the watchers' hosts are serviced no more
    std::vector<pollfd> sockets;  // the players', then each match's watchers'
    std::int64_t serviceAllAt;
};

void sendMessage(ENetPeer* peer, const Message& m, std::uint8_t channel, std::uint32_t flags) {
    std::uint8_t bytes[kMessageMax];
    const std::size_t size = writeMessage(m, bytes);
    ENetPacket* packet = size > 0 ? enet_packet_create(bytes, size, flags) : nullptr;
    if (packet != nullptr && enet_peer_send(peer, channel, packet) != 0) {
        enet_packet_destroy(packet);
    }
}

void sendReliably(ENetPeer* peer, const Message& m) {
    sendMessage(peer, m, 0, ENET_PACKET_FLAG_RELIABLE);
}

GameVersion loadVersion() {
    return makeGameVersion(1, "watch-load");
}

Message asking(MessageKind kind, const char* code) {
    Message m{};
    m.kind = kind;
    if (kind == MessageKind::kOpen) {
        m.open = OpenRoom{kLobbyProtocol, loadVersion(), Endpoint{0x0100007f, 27960}};
        return m;
    }
    m.join.protocol = kLobbyProtocol;
    m.join.version = loadVersion();
    std::memcpy(m.join.code, code, kCodeLength);
    m.join.local = Endpoint{0x0100007f, 27960};
    return m;
}

void connectSide(Load* load, std::size_t index) {
    Side& side = load->sides[index];
    ENetHost* host = side.role == Role::kHost || side.role == Role::kGuest
                         ? load->players
                         : load->watching[static_cast<std::size_t>(side.match)];
    side.peer = enet_host_connect(host, &load->server, 2, 0);
    if (side.peer != nullptr) {
        side.peer->data = reinterpret_cast<void*>(index);
    }
}

// A watcher's check of one message of the record.
void checkHanded(Side* w, const Message& m) {
    if (m.kind == MessageKind::kMatchStart) {
        bool same = m.relay.size == kStartBytes && !w->startOk && w->ticks == 0;
        for (std::size_t k = 0; same && k < kStartBytes; ++k) {
            same = m.relay.bytes[k] == startByte(w->match, k);
        }
        w->startOk = same;
        w->wrong += same ? 0 : 1;
        return;
    }
    if (m.kind == MessageKind::kMatchInputs) {
        bool same = w->startOk && m.inputs.from == w->ticks && !w->over;
        for (std::uint32_t k = 0; same && k < m.inputs.count; ++k) {
            const std::uint32_t tick = m.inputs.from + k;
            same = m.inputs.buttons[k][0] == buttonAt(w->match, tick, 0) &&
                   m.inputs.buttons[k][1] == buttonAt(w->match, tick, 1);
        }
        w->ticks += same ? m.inputs.count : 0;
        w->wrong += same ? 0 : 1;
        return;
    }
    if (m.kind == MessageKind::kMatchOver) {
        w->over = m.ticks == w->ticks;
        w->wrong += w->over ? 0 : 1;
    }
}

void takeMessage(Load* load, Side* side, const Message& m) {
    Match& match = load->matches[static_cast<std::size_t>(side->match)];
    switch (m.kind) {
        case MessageKind::kOpened:
            std::memcpy(match.code, m.code, kCodeLength);
            match.opened = true;
            connectSide(load, static_cast<std::size_t>(2 * side->match + 1));
            break;
        case MessageKind::kPeer:
            side->ready = true;
            break;
        case MessageKind::kWatching:
            side->ready = side->role == Role::kWatcher;
            side->lost = side->role != Role::kWatcher;
            break;
        case MessageKind::kRefused:
            side->refused = true;
            side->lost = side->role != Role::kExtra || m.refused != Refusal::kNoSeat;
            break;
        case MessageKind::kClosed:
            side->lost = true;
            break;
        case MessageKind::kRelayed:
            ++side->relayed;
            break;
        default:
            checkHanded(side, m);
            break;
    }
}

void takeEvent(Load* load, const ENetEvent& e) {
    const auto index = reinterpret_cast<std::size_t>(e.peer->data);
    Side& side = load->sides[index];
    if (e.type == ENET_EVENT_TYPE_CONNECT) {
        // As the game tunes its link: never drop an input packet to throttle.
        enet_peer_throttle_configure(e.peer, 1000, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
        if (side.role == Role::kHost) {
            sendReliably(e.peer, asking(MessageKind::kOpen, nullptr));
        } else {
            const Match& match = load->matches[static_cast<std::size_t>(side.match)];
            const bool watch = side.role == Role::kWatcher || side.role == Role::kExtra;
            sendReliably(e.peer,
                         asking(watch ? MessageKind::kWatch : MessageKind::kJoin, match.code));
        }
    } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
        side.lost = true;
    } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        side.bytes += e.packet->dataLength;
        Message m{};
        if (readMessage(e.packet->data, e.packet->dataLength, &m) == Malformed::kNone) {
            takeMessage(load, &side, m);
        }
        enet_packet_destroy(e.packet);
    }
}

void serviceHost(Load* load, ENetHost* host) {
    ENetEvent e;
    for (int got = enet_host_service(host, &e, 0); got > 0;
         got = enet_host_check_events(host, &e)) {
        takeEvent(load, e);
    }
}

// Waits up to 1 ms for a datagram, then services the hosts that have one,
// and every host now and then.
void serviceAll(Load* load) {
    poll(load->sockets.data(), load->sockets.size(), 1);
    const std::int64_t now = nowNs();
    const bool all = now >= load->serviceAllAt;
    load->serviceAllAt = all ? now + kServiceAllNs : load->serviceAllAt;
    if (all || (load->sockets[0].revents & POLLIN) != 0) {
        serviceHost(load, load->players);
    }
    for (std::size_t k = 0; k < load->watching.size() && !load->stalled; ++k) {
        if (all || (load->sockets[k + 1].revents & POLLIN) != 0) {
            serviceHost(load, load->watching[k]);
        }
    }
}

bool anyLost(const Load& load) {
    for (const Side& s : load.sides) {
        if (s.lost && s.role != Role::kWatcher) {
            return true;
        }
    }
    return false;
}

// Services everything until every side of `role` is ready (or refused, for
// the extras), within kSetupNs.
bool awaitReady(Load* load, Role role) {
    const std::int64_t until = nowNs() + kSetupNs;
    while (nowNs() < until && !anyLost(*load)) {
        bool all = true;
        for (const Side& s : load->sides) {
            all = all && (s.role != role || s.ready || (role == Role::kExtra && s.refused));
        }
        if (all) {
            return true;
        }
        serviceAll(load);
        enet_host_flush(load->players);
    }
    return false;
}

bool makeLoad(Load* load) {
    const Options& o = load->options;
    if (enet_address_set_host_ip(&load->server, o.host.c_str()) != 0) {
        return false;
    }
    load->server.port = o.port;
    load->players = enet_host_create(nullptr, static_cast<std::size_t>(2 * o.matches), 2, 0, 0);
    if (load->players == nullptr) {
        return false;
    }
    load->matches.assign(static_cast<std::size_t>(o.matches), Match{});
    load->sockets.push_back(pollfd{load->players->socket, POLLIN, 0});
    for (int m = 0; m < o.matches; ++m) {
        load->sides.push_back(
            Side{Role::kHost, m, nullptr, false, false, false, 0, 0, false, 0, 0, false});
        load->sides.push_back(
            Side{Role::kGuest, m, nullptr, false, false, false, 0, 0, false, 0, 0, false});
        const auto peers = static_cast<std::size_t>(o.watchers + o.extra);
        ENetHost* host = enet_host_create(nullptr, std::max<std::size_t>(peers, 1), 2, 0, 0);
        if (host == nullptr) {
            return false;
        }
        load->watching.push_back(host);
        load->sockets.push_back(pollfd{host->socket, POLLIN, 0});
    }
    for (const Role role : {Role::kWatcher, Role::kExtra}) {
        for (int m = 0; m < o.matches; ++m) {
            const int count = role == Role::kWatcher ? o.watchers : o.extra;
            for (int k = 0; k < count; ++k) {
                load->sides.push_back(
                    Side{role, m, nullptr, false, false, false, 0, 0, false, 0, 0, false});
            }
        }
    }
    return true;
}

// Seats everyone: the rooms, then the watchers, then the extras once the
// seats are taken.
bool seatEveryone(Load* load) {
    for (int m = 0; m < load->options.matches; ++m) {
        connectSide(load, static_cast<std::size_t>(2 * m));
    }
    if (!awaitReady(load, Role::kHost) || !awaitReady(load, Role::kGuest)) {
        return false;
    }
    for (const Role role : {Role::kWatcher, Role::kExtra}) {
        for (std::size_t k = 0; k < load->sides.size(); ++k) {
            if (load->sides[k].role == role) {
                connectSide(load, k);
            }
        }
        if (!awaitReady(load, role)) {
            return false;
        }
    }
    return true;
}

// The host uploads the ticks confirmed by `tick`, four at a time.
void upload(Load* load, int m, std::uint32_t confirmed) {
    Match& match = load->matches[static_cast<std::size_t>(m)];
    ENetPeer* host = load->sides[static_cast<std::size_t>(2 * m)].peer;
    static Message up;
    while (confirmed - match.uploaded >= kUploadEvery ||
           (confirmed == load->ticks && match.uploaded < confirmed)) {
        up = Message{};
        up.kind = MessageKind::kMatchInputs;
        up.inputs.from = match.uploaded;
        up.inputs.count =
            static_cast<std::uint16_t>(std::min(kUploadEvery, confirmed - match.uploaded));
        for (std::uint32_t k = 0; k < up.inputs.count; ++k) {
            for (int p = 0; p < 2; ++p) {
                up.inputs.buttons[k][p] = buttonAt(m, match.uploaded + k, p);
            }
        }
        sendReliably(host, up);
        match.uploaded += up.inputs.count;
    }
}

void sendStart(Load* load, int m) {
    Message start{};
    start.kind = MessageKind::kMatchStart;
    start.relay.size = kStartBytes;
    for (std::size_t k = 0; k < kStartBytes; ++k) {
        start.relay.bytes[k] = startByte(m, k);
    }
    sendReliably(load->sides[static_cast<std::size_t>(2 * m)].peer, start);
}

void sendOver(Load* load, int m) {
    Message over{};
    over.kind = MessageKind::kMatchOver;
    over.ticks = load->ticks;
    sendReliably(load->sides[static_cast<std::size_t>(2 * m)].peer, over);
}

// One tick of every match: both games' relayed packets, and the host's uploads.
void playTick(Load* load, std::uint32_t tick) {
    std::uint8_t wire[kRelayBytes];
    std::memset(wire, 0x5a, sizeof wire);
    wire[0] = static_cast<std::uint8_t>(MessageKind::kRelay);
    std::memcpy(wire + 1, &tick, sizeof tick);
    for (int m = 0; m < load->options.matches; ++m) {
        if (tick == 0) {
            sendStart(load, m);
        }
        for (int p = 0; p < 2; ++p) {
            ENetPacket* packet =
                enet_packet_create(wire, sizeof wire, ENET_PACKET_FLAG_UNSEQUENCED);
            ENetPeer* peer = load->sides[static_cast<std::size_t>(2 * m + p)].peer;
            if (packet != nullptr && enet_peer_send(peer, 1, packet) != 0) {
                enet_packet_destroy(packet);
            }
        }
        upload(load, m, tick + 1);
        if (tick + 1 == load->ticks) {
            sendOver(load, m);
        }
    }
    enet_host_flush(load->players);
}

bool watchersDone(const Load& load) {
    for (const Side& s : load.sides) {
        if (s.role == Role::kWatcher && !s.over && !s.lost) {
            return false;
        }
    }
    return true;
}

bool relaysDone(const Load& load) {
    for (const Side& s : load.sides) {
        if ((s.role == Role::kHost || s.role == Role::kGuest) && s.relayed < load.ticks) {
            return false;
        }
    }
    return true;
}

struct Figures {
    std::uint64_t sent;
    std::uint64_t received;
    int complete;  // watchers handed the whole match, byte for byte, and its end
    int refused;
    int lost;  // watchers that lost their seat or their server
    std::uint32_t wrong;
};

Figures countUp(const Load& load) {
    Figures f{};
    for (const Side& s : load.sides) {
        if (s.role == Role::kHost || s.role == Role::kGuest) {
            f.sent += load.ticks;
            f.received += s.relayed;
        } else if (s.role == Role::kExtra) {
            f.refused += s.refused ? 1 : 0;
        } else {
            f.complete += s.startOk && s.ticks == load.ticks && s.over && s.wrong == 0 ? 1 : 0;
            f.lost += s.lost ? 1 : 0;
            f.wrong += s.wrong;
        }
    }
    return f;
}

// What the watchers' hosts received (the messages with ENet's headers) and
// sent (their acknowledgements): UDP payload bytes and datagrams.
struct Udp {
    std::uint64_t in;
    std::uint64_t out;
    std::uint64_t datagramsIn;
    std::uint64_t datagramsOut;
};

Udp watcherUdp(const Load& load) {
    Udp total{};
    for (const ENetHost* host : load.watching) {
        total.in += host->totalReceivedData;
        total.out += host->totalSentData;
        total.datagramsIn += host->totalReceivedPackets;
        total.datagramsOut += host->totalSentPackets;
    }
    return total;
}

// The lobby messages the watchers received, in bytes.
std::uint64_t watcherBytes(const Load& load) {
    std::uint64_t total = 0;
    for (const Side& s : load.sides) {
        total += s.role == Role::kWatcher ? s.bytes : 0;
    }
    return total;
}

int run(Load* load) {
    const Options& o = load->options;
    if (!makeLoad(load)) {
        std::fprintf(stderr, "watch_load: no ENet host\n");
        return 1;
    }
    if (!seatEveryone(load)) {
        std::fprintf(stderr, "watch_load: the games and watchers did not all get in\n");
        return 1;
    }
    load->stalled = o.stall;
    for (std::size_t k = 1; k < load->sockets.size() && o.stall; ++k) {
        load->sockets[k].fd = -1;  // poll passes them over
    }
    load->ticks = static_cast<std::uint32_t>(o.seconds * 60);
    const std::int64_t start = nowNs();
    const double cpuStart = o.pid > 0 ? cpuSeconds(o.pid) : 0;
    const double ownStart = ownCpuSeconds();
    const Udp udpStart = watcherUdp(*load);
    const std::uint64_t bytesStart = watcherBytes(*load);
    std::uint32_t tick = 0;
    while (tick < load->ticks && !anyLost(*load)) {
        for (; tick < load->ticks && start + tick * kTickNs <= nowNs(); ++tick) {
            playTick(load, tick);
        }
        serviceAll(load);
    }
    const double seconds = static_cast<double>(nowNs() - start) / 1e9;
    const double cpuEnd = o.pid > 0 ? cpuSeconds(o.pid) : 0;
    const double ownEnd = ownCpuSeconds();
    const std::uint64_t handed = watcherBytes(*load) - bytesStart;
    const Udp udpEnd = watcherUdp(*load);
    const std::int64_t until = nowNs() + kDrainNs;
    while (nowNs() < until && (!relaysDone(*load) || (!o.stall && !watchersDone(*load)))) {
        serviceAll(load);
        enet_host_flush(load->players);
    }
    const Figures f = countUp(*load);
    const int watchers = o.watchers * o.matches;
    const auto perWatcher = [watchers, seconds](std::uint64_t bytes) {
        return watchers > 0 ? static_cast<double>(bytes) / watchers / seconds : 0.0;
    };
    std::printf(
        "matches=%d watchers=%d ticks=%u seconds=%.1f sent=%llu received=%llu lost=%lld"
        " watchers_complete=%d watchers_refused=%d watchers_lost=%d watchers_wrong=%u"
        " watcher_Bps=%.0f watcher_udp_in_Bps=%.0f watcher_udp_out_Bps=%.0f"
        " watcher_datagrams_in=%.1f watcher_datagrams_out=%.1f server_cpu_s=%.2f "
        "server_rss_kb=%ld load_cpu_s=%.2f cut=%d\n",
        o.matches, watchers, load->ticks, seconds, static_cast<unsigned long long>(f.sent),
        static_cast<unsigned long long>(f.received),
        static_cast<long long>(f.sent) - static_cast<long long>(f.received), f.complete, f.refused,
        f.lost, f.wrong, perWatcher(handed), perWatcher(udpEnd.in - udpStart.in),
        perWatcher(udpEnd.out - udpStart.out),
        perWatcher(udpEnd.datagramsIn - udpStart.datagramsIn),
        perWatcher(udpEnd.datagramsOut - udpStart.datagramsOut),
        o.pid > 0 ? cpuEnd - cpuStart : -1.0, o.pid > 0 ? residentKb(o.pid) : -1, ownEnd - ownStart,
        anyLost(*load) ? 1 : 0);
    std::fflush(stdout);
    return anyLost(*load) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Load load{};
    if (!readOptions(argc, argv, &load.options)) {
        std::fprintf(stderr,
                     "usage: watch_load --server 127.0.0.1:PORT [--matches N] [--watchers W]"
                     " [--extra E] [--seconds S] [--stall] [--pid PID]\n");
        return 2;
    }
    if (enet_initialize() != 0) {
        return 1;
    }
    const int status = run(&load);
    for (const Side& s : load.sides) {
        if (s.peer != nullptr) {
            enet_peer_disconnect_now(s.peer, 0);
        }
    }
    enet_host_destroy(load.players);
    for (ENetHost* host : load.watching) {
        enet_host_destroy(host);
    }
    enet_deinitialize();
    return status;
}
