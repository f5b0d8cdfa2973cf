// relay_load: matches played through the lobby server's relay, to measure
// what the relay costs, and the floor beside it: the same packets at the same
// rate through a bare UDP echo.
//
//   relay_load --relay 127.0.0.1:PORT --matches N [--seconds S] [--pid PID]
//   relay_load --echo 127.0.0.1:PORT --matches N [--seconds S] [--pid PID]
//   relay_load --echo-server PORT
//
// --relay opens N rooms on a running brevalis-server, two ENet games each
// (open, join by the code), then each game sends 60 relay messages a second
// carrying a packet of an inputs packet's size, unsequenced on channel 1, as
// a game sends its inputs. --echo sends as many packets at the same rate to
// --echo-server, which sends each back as it came. Every packet carries its
// send time; the receiver counts the delay of those sent in the measured
// window (after a warm-up). With --pid, the server's CPU time over the window
// and its resident memory at the end are read from /proc. Prints one line of
// `name=value` figures.

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "load_figures.h"
#include "meet/message.h"

namespace {

// An inputs packet of a match in play: the header and a few ticks of buttons
// not yet acknowledged (src/net/protocol.h writes 15 bytes and one per tick).
constexpr std::size_t kGamePacket = 24;
constexpr std::size_t kWire = 1 + kGamePacket;  // behind the relay message's kind
constexpr std::int64_t kTickNs = 1000000000 / 60;
constexpr std::int64_t kWarmUpNs = 2000000000;
constexpr std::int64_t kDrainNs = 500000000;
constexpr std::int64_t kSetupNs = 60000000000;
constexpr int kSetupAtOnce = 64;        // rooms being opened and joined at a time
constexpr int kDelayBuckets = 1000000;  // one a microsecond, up to a second
constexpr std::uint8_t kInputsKind = 3;

struct Options {
    enum class Mode { kNone, kRelay, kEcho, kEchoServer } mode = Mode::kNone;
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    int matches = 0;
    double seconds = 10;
    long pid = 0;
};

bool readOptions(int argc, char** argv, Options* o) {
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string_view name = argv[k];
        const char* value = argv[k + 1];
        if (name == "--relay" || name == "--echo") {
            o->mode = name == "--relay" ? Options::Mode::kRelay : Options::Mode::kEcho;
            const char* colon = std::strrchr(value, ':');
            if (colon == nullptr) {
                return false;
            }
            o->host.assign(value, colon);
            o->port = static_cast<std::uint16_t>(std::atoi(colon + 1));
        } else if (name == "--echo-server") {
            o->mode = Options::Mode::kEchoServer;
            o->port = static_cast<std::uint16_t>(std::atoi(value));
        } else if (name == "--matches") {
            o->matches = std::atoi(value);
        } else if (name == "--seconds") {
            o->seconds = std::atof(value);
        } else if (name == "--pid") {
            o->pid = std::atol(value);
        } else {
            return false;
        }
    }
    const bool sends = o->mode == Options::Mode::kRelay || o->mode == Options::Mode::kEcho;
    return o->mode != Options::Mode::kNone && (o->port != 0 || !sends) &&
           (!sends || (o->matches > 0 && o->matches <= 2000 && o->seconds > 0));
}

// One game's stream of packets: who sends it and when the next one is due.
struct Flow {
    int index;
    ENetPeer* peer;  // the relay's game; null for the echo
    std::int64_t next;
    bool ready;
    char code[kCodeLength];
};

struct Figures {
    std::int64_t windowStart;
    std::int64_t windowEnd;
    std::uint64_t sent;                 // in the window
    std::uint64_t received;             // of those
    std::uint64_t late;                 // beyond the histogram
    std::uint64_t strays;               // malformed or not ours
    bool cut;                           // a game lost its room or its server: the run stopped
    std::vector<std::uint32_t> delays;  // received packets by delay in us
};

void stamp(std::uint8_t* wire, int flow, std::int64_t at) {
    std::memset(wire, 0x5a, kWire);
    wire[0] = static_cast<std::uint8_t>(MessageKind::kRelay);
    wire[1] = kInputsKind;
    std::memcpy(wire + 2, &at, sizeof at);
    std::memcpy(wire + 10, &flow, sizeof flow);
}

void countArrival(Figures* f, const std::uint8_t* wire, std::size_t size, std::int64_t now) {
    std::int64_t at = 0;
    if (size != kWire || wire[1] != kInputsKind) {
        ++f->strays;
        return;
    }
    std::memcpy(&at, wire + 2, sizeof at);
    if (at < f->windowStart || at >= f->windowEnd) {
        return;
    }
    ++f->received;
    const std::int64_t us = (now - at) / 1000;
    if (us < 0 || us >= kDelayBuckets) {
        ++f->late;
        return;
    }
    ++f->delays[static_cast<std::size_t>(us)];
}

// The delay below which `part` of the received packets came, in us.
long delayAt(const Figures& f, double part) {
    const auto want = static_cast<std::uint64_t>(part * static_cast<double>(f.received));
    std::uint64_t seen = 0;
    for (std::size_t us = 0; us < f.delays.size(); ++us) {
        seen += f.delays[us];
        if (seen > want) {
            return static_cast<long>(us);
        }
    }
    return kDelayBuckets;
}

// Sends every packet due by `now`; a generator that fell far behind skips
// rather than bursts.
template <typename Send>
void sendDue(std::vector<Flow>* flows, Figures* f, std::int64_t now, Send send) {
    std::uint8_t wire[kWire];
    for (Flow& flow : *flows) {
        if (now - flow.next > 10 * kTickNs) {
            flow.next = now;
        }
        for (; flow.next <= now; flow.next += kTickNs) {
            stamp(wire, flow.index, now);
            send(flow, wire);
            if (now >= f->windowStart && now < f->windowEnd) {
                ++f->sent;
            }
        }
    }
}

// The counters at the window's two ends: the server's CPU, the generator's
// own, and the bytes that went into the server and came out of it.
struct Reading {
    double serverCpu;
    double ownCpu;
    std::uint64_t bytesIn;
    std::uint64_t bytesOut;
};

struct Window {
    Reading start;
    Reading end;
    int marks;  // 0 before the window, 1 in it, 2 after it
};

void markWindow(Window* w, const Figures& f, const Options& o, std::int64_t now,
                std::uint64_t bytesIn, std::uint64_t bytesOut) {
    const int marks = now >= f.windowEnd ? 2 : now >= f.windowStart ? 1 : 0;
    while (w->marks < marks) {
        const Reading r{o.pid > 0 ? cpuSeconds(o.pid) : 0, ownCpuSeconds(), bytesIn, bytesOut};
        (w->marks == 0 ? w->start : w->end) = r;
        ++w->marks;
    }
}

void printFigures(const Options& o, const Figures& f, const Window& w) {
    const double seconds = static_cast<double>(f.windowEnd - f.windowStart) / 1e9;
    std::printf(
        "matches=%d seconds=%.1f sent=%" PRIu64 " received=%" PRIu64 " lost=%" PRId64
        " late=%" PRIu64 " strays=%" PRIu64
        " median_us=%ld p99_us=%ld server_cpu_s=%.2f"
        " server_rss_kb=%ld load_cpu_s=%.2f server_in_Bps=%.0f server_out_Bps=%.0f cut=%d\n",
        o.matches, seconds, f.sent, f.received,
        static_cast<std::int64_t>(f.sent) - static_cast<std::int64_t>(f.received), f.late, f.strays,
        delayAt(f, 0.5), delayAt(f, 0.99), o.pid > 0 ? w.end.serverCpu - w.start.serverCpu : -1.0,
        o.pid > 0 ? residentKb(o.pid) : -1, w.end.ownCpu - w.start.ownCpu,
        static_cast<double>(w.end.bytesIn - w.start.bytesIn) / seconds,
        static_cast<double>(w.end.bytesOut - w.start.bytesOut) / seconds, f.cut ? 1 : 0);
    std::fflush(stdout);
}

Figures startFigures(const Options& o, std::int64_t now) {
    Figures f{};
    f.windowStart = now + kWarmUpNs;
    f.windowEnd = f.windowStart + static_cast<std::int64_t>(o.seconds * 1e9);
    f.delays.assign(kDelayBuckets, 0);
    return f;
}

std::vector<Flow> makeFlows(int count, std::int64_t now) {
    std::vector<Flow> flows(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        // Spread over a tick, as games that started apart would be.
        flows[static_cast<std::size_t>(k)] = Flow{k, nullptr, now + kTickNs * k / count, false, {}};
    }
    return flows;
}

// --- the relay ---------------------------------------------------------------

void sendMessage(ENetPeer* peer, const Message& m) {
    std::uint8_t bytes[kMessageMax];
    const std::size_t size = writeMessage(m, bytes);
    ENetPacket* packet = enet_packet_create(bytes, size, ENET_PACKET_FLAG_RELIABLE);
    if (packet != nullptr && enet_peer_send(peer, 0, packet) != 0) {
        enet_packet_destroy(packet);
    }
}

GameVersion loadVersion() {
    return makeGameVersion(1, "relay-load");
}

void sendOpen(ENetPeer* peer) {
    Message m{};
    m.kind = MessageKind::kOpen;
    m.open = OpenRoom{kLobbyProtocol, loadVersion(), Endpoint{0x0100007f, 27960}};
    sendMessage(peer, m);
}

void sendJoin(ENetPeer* peer, const char* code) {
    Message m{};
    m.kind = MessageKind::kJoin;
    m.join.protocol = kLobbyProtocol;
    m.join.version = loadVersion();
    std::memcpy(m.join.code, code, kCodeLength);
    m.join.local = Endpoint{0x0100007f, 27960};
    sendMessage(peer, m);
}

// The games are spread over ENet hosts of a few rooms each, each with its own
// socket as games on many machines would be: ENet walks every peer of a host
// each time it is serviced, so one host of two thousand peers would make the
// generator, not the server, the limit.
constexpr int kRoomsPerHost = 25;
constexpr std::int64_t kServiceAllNs = 20000000;  // pings and acknowledgements of quiet hosts

struct Relay {
    std::vector<ENetHost*> hosts;
    std::vector<pollfd> sockets;  // one per host, in the same order
    std::vector<char> dirty;      // a host with packets queued since its last flush
    ENetAddress server;
    std::vector<Flow> flows;  // a room's host at 2k, its guest at 2k + 1
    int ready;
    bool refused;
};

ENetHost* hostOf(const Relay& r, const Flow& flow) {
    return r.hosts[static_cast<std::size_t>(flow.index / 2 / kRoomsPerHost)];
}

void connectFlow(Relay* r, Flow* flow) {
    flow->peer = enet_host_connect(hostOf(*r, *flow), &r->server, 2, 0);
    if (flow->peer != nullptr) {
        flow->peer->data = flow;
    }
}

// As the game tunes its link: never drop an input packet to throttle.
void tune(ENetPeer* peer) {
    enet_peer_throttle_configure(peer, 1000, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
}

void takeSetupMessage(Relay* r, Flow* flow, const Message& m) {
    if (m.kind == MessageKind::kOpened) {
        std::memcpy(flow->code, m.code, kCodeLength);
        connectFlow(r, &r->flows[static_cast<std::size_t>(flow->index + 1)]);
    } else if (m.kind == MessageKind::kPeer && !flow->ready) {
        flow->ready = true;
        ++r->ready;
    } else if (m.kind == MessageKind::kRefused || m.kind == MessageKind::kClosed) {
        std::fprintf(stderr, "relay_load: game %d refused or closed (%d)\n", flow->index,
                     static_cast<int>(m.refused));
        r->refused = true;
    }
}

void takeEvent(Relay* r, const ENetEvent& e, Figures* f) {
    auto* flow = static_cast<Flow*>(e.peer->data);
    if (flow == nullptr) {
        return;
    }
    if (e.type == ENET_EVENT_TYPE_CONNECT) {
        tune(e.peer);
        if (flow->index % 2 == 0) {
            sendOpen(e.peer);
        } else {
            sendJoin(e.peer, r->flows[static_cast<std::size_t>(flow->index - 1)].code);
        }
    } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
        std::fprintf(stderr, "relay_load: game %d lost its server\n", flow->index);
        r->refused = true;
    } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        const std::uint8_t* data = e.packet->data;
        if (e.packet->dataLength > 0 &&
            data[0] == static_cast<std::uint8_t>(MessageKind::kRelayed)) {
            countArrival(f, data, e.packet->dataLength, nowNs());
        } else {
            Message m{};
            if (readMessage(data, e.packet->dataLength, &m) == Malformed::kNone) {
                takeSetupMessage(r, flow, m);
            }
        }
        enet_packet_destroy(e.packet);
    }
}

// One read of what the host's socket holds, and every event it made.
void serviceHost(Relay* r, ENetHost* host, Figures* f) {
    ENetEvent e;
    for (int got = enet_host_service(host, &e, 0); got > 0;
         got = enet_host_check_events(host, &e)) {
        takeEvent(r, e, f);
    }
}

// Services the hosts whose sockets hold something (waiting up to waitMs),
// and every host when `all`.
void serviceRelay(Relay* r, Figures* f, int waitMs, bool all) {
    poll(r->sockets.data(), r->sockets.size(), waitMs);
    for (std::size_t k = 0; k < r->hosts.size(); ++k) {
        if (all || (r->sockets[k].revents & POLLIN) != 0) {
            serviceHost(r, r->hosts[k], f);
        }
    }
}

bool openRooms(Relay* r, Figures* f) {
    const auto rooms = static_cast<int>(r->flows.size() / 2);
    const std::int64_t until = nowNs() + kSetupNs;
    int asked = 0;
    while (r->ready < 2 * rooms && !r->refused && nowNs() < until) {
        // A few rooms at a time, so connection requests do not overflow the
        // sockets' buffers.
        while (asked < rooms && asked * 2 - r->ready < 2 * kSetupAtOnce) {
            connectFlow(r, &r->flows[static_cast<std::size_t>(2 * asked)]);
            ++asked;
        }
        serviceRelay(r, f, 1, true);
    }
    return r->ready == 2 * rooms;
}

bool makeHosts(Relay* r, int matches) {
    for (int first = 0; first < matches; first += kRoomsPerHost) {
        const int peers = 2 * std::min(kRoomsPerHost, matches - first);
        ENetHost* host = enet_host_create(nullptr, static_cast<std::size_t>(peers), 2, 0, 0);
        if (host == nullptr) {
            return false;
        }
        r->hosts.push_back(host);
        r->sockets.push_back(pollfd{host->socket, POLLIN, 0});
        r->dirty.push_back(0);
    }
    return true;
}

// The bytes the hosts sent (into the server) or received (out of it).
std::uint64_t totalBytes(const Relay& r, bool sent) {
    std::uint64_t total = 0;
    for (const ENetHost* host : r.hosts) {
        total += sent ? host->totalSentData : host->totalReceivedData;
    }
    return total;
}

int runRelay(const Options& o) {
    if (enet_initialize() != 0) {
        return 1;
    }
    Relay r{};
    r.flows = makeFlows(2 * o.matches, 0);
    if (!makeHosts(&r, o.matches) || enet_address_set_host_ip(&r.server, o.host.c_str()) != 0) {
        std::fprintf(stderr, "relay_load: no ENet host\n");
        return 1;
    }
    r.server.port = o.port;
    Figures f = startFigures(o, nowNs() + kSetupNs * 10);  // nothing counts before play
    if (!openRooms(&r, &f)) {
        std::fprintf(stderr, "relay_load: %d of %d games met in time\n", r.ready, 2 * o.matches);
        return 1;
    }
    const std::int64_t start = nowNs();
    f = startFigures(o, start);
    for (Flow& flow : r.flows) {
        flow.next = start + kTickNs * flow.index / static_cast<std::int64_t>(r.flows.size());
    }
    Window w{};
    const auto send = [&r](Flow& flow, const std::uint8_t* wire) {
        ENetPacket* p = enet_packet_create(wire, kWire, ENET_PACKET_FLAG_UNSEQUENCED);
        if (p != nullptr && enet_peer_send(flow.peer, 1, p) != 0) {
            enet_packet_destroy(p);
        }
        r.dirty[static_cast<std::size_t>(flow.index / 2 / kRoomsPerHost)] = 1;
    };
    std::int64_t serviceAllAt = start;
    for (std::int64_t now = start; now < f.windowEnd + kDrainNs && !r.refused; now = nowNs()) {
        markWindow(&w, f, o, now, totalBytes(r, true), totalBytes(r, false));
        if (now < f.windowEnd) {
            sendDue(&r.flows, &f, now, send);
        }
        for (std::size_t k = 0; k < r.hosts.size(); ++k) {
            if (r.dirty[k] != 0) {
                enet_host_flush(r.hosts[k]);
                r.dirty[k] = 0;
            }
        }
        const bool all = now >= serviceAllAt;
        serviceAllAt = all ? now + kServiceAllNs : serviceAllAt;
        serviceRelay(&r, &f, 1, all);
    }
    if (r.refused) {
        // Cut short: the window ends here.
        f.cut = true;
        f.windowEnd = std::min(f.windowEnd, nowNs());
        markWindow(&w, f, o, f.windowEnd, totalBytes(r, true), totalBytes(r, false));
    }
    printFigures(o, f, w);
    for (Flow& flow : r.flows) {
        enet_peer_disconnect_now(flow.peer, 0);
    }
    for (ENetHost* host : r.hosts) {
        enet_host_destroy(host);
    }
    enet_deinitialize();
    return r.refused ? 1 : 0;
}

// --- the echo ------------------------------------------------------------------

int udpSocket(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    int buffer = 256 * 1024;  // as ENet asks for its sockets
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        return -1;
    }
    return fd;
}

volatile std::sig_atomic_t stopAsked = 0;

void onStop(int) {
    stopAsked = 1;
}

int runEchoServer(const Options& o) {
    const int fd = udpSocket(o.port);
    if (fd < 0) {
        std::fprintf(stderr, "relay_load: cannot open UDP port %u\n", o.port);
        return 1;
    }
    struct sigaction action = {};
    action.sa_handler = onStop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sockaddr_in at{};
    socklen_t atLength = sizeof at;
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &atLength);
    std::printf("echo on UDP port %u\n", ntohs(at.sin_port));
    std::fflush(stdout);
    std::uint8_t datagram[2048];
    while (stopAsked == 0) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            recvfrom(fd, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got > 0) {
            sendto(fd, datagram, static_cast<std::size_t>(got), 0,
                   reinterpret_cast<const sockaddr*>(&from), length);
        }
    }
    close(fd);
    return 0;
}

int runEcho(const Options& o) {
    const int fd = udpSocket(0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(o.port);
    if (fd < 0 || inet_pton(AF_INET, o.host.c_str(), &to.sin_addr) != 1 ||
        connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        std::fprintf(stderr, "relay_load: no socket towards %s\n", o.host.c_str());
        return 1;
    }
    const std::int64_t start = nowNs();
    Figures f = startFigures(o, start);
    std::vector<Flow> flows = makeFlows(2 * o.matches, start);
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    const auto sendOne = [&](Flow&, const std::uint8_t* wire) {
        if (::send(fd, wire, kWire, 0) > 0) {
            bytesIn += kWire;
        }
    };
    Window w{};
    std::uint8_t datagram[2048];
    for (std::int64_t now = start; now < f.windowEnd + kDrainNs; now = nowNs()) {
        markWindow(&w, f, o, now, bytesIn, bytesOut);
        if (now < f.windowEnd) {
            sendDue(&flows, &f, now, sendOne);
        }
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, 1);
        for (ssize_t got = recv(fd, datagram, sizeof datagram, MSG_DONTWAIT); got > 0;
             got = recv(fd, datagram, sizeof datagram, MSG_DONTWAIT)) {
            bytesOut += static_cast<std::uint64_t>(got);
            countArrival(&f, datagram, static_cast<std::size_t>(got), nowNs());
        }
    }
    printFigures(o, f, w);
    close(fd);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!readOptions(argc, argv, &o)) {
        std::fprintf(stderr,
                     "usage: relay_load --relay|--echo 127.0.0.1:PORT --matches N [--seconds S]"
                     " [--pid PID]\n"
                     "       relay_load --echo-server PORT\n");
        return 2;
    }
    switch (o.mode) {
        case Options::Mode::kRelay:
            return runRelay(o);
        case Options::Mode::kEcho:
            return runEcho(o);
        case Options::Mode::kEchoServer:
            return runEchoServer(o);
        case Options::Mode::kNone:
            break;
    }
    return 2;
}
