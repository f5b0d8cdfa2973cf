/*
 * Carries UDP datagrams between a guest and a host through two loopback sockets, delaying each and
 * losing some on the way. relayRun is the loop: take reads a datagram and either drops it or
 * queues it with a due time, and forwardDue sends those whose time has come. relayOpen must come
 * first, and relayClose only once relayRun has returned, since the loop uses both sockets. The
 * queue and counters belong to the loop's thread; only `stop` and `blackoutUntil` are atomic.
 */
#include "relay/relay.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

int below(Relay* relay, int n) {
    relay->rng = relay->rng * 6364136223846793005ULL + 1442695040888963407ULL;
    // The high bits are used because the low bits of such a generator repeat after short cycles.
    // The result is 0 to n - 1, so with n = 100 a loss of 0 drops nothing and 100 drops
    // everything.
    return static_cast<int>((relay->rng >> 33) % static_cast<std::uint64_t>(n));
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return at;
}

int openSocket() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        return -1;
    }
    // Port 0 lets the system choose a free port, which relayPort reads back for the guest side.
    const sockaddr_in at = loopback(0);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void take(Relay* relay, int fd, bool toHost) {
    std::uint8_t bytes[kRelayDatagramMax];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t got = recvfrom(fd, bytes, sizeof bytes, MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &length);
    if (got <= 0) {
        return;
    }
    if (toHost && !relay->guestKnown) {
        relay->guest = from;  // the first sender is the guest
        relay->guestKnown = true;
    }
    const Millis now = clockNow();
    // The tests run in order, so no random number is drawn during a black-out. A full queue drops
    // the new datagram and keeps the old ones.
    if (now < relay->blackoutUntil.load() || below(relay, 100) < relay->params.lossPercent ||
        relay->queued == kRelayQueueMax) {
        ++relay->dropped;
        return;
    }
    RelayDatagram* d = &relay->queue[relay->queued++];
    d->due = now + relay->params.delayMs;
    d->toHost = toHost;
    d->size = static_cast<std::uint16_t>(got);
    std::memcpy(d->bytes, bytes, static_cast<std::size_t>(got));
}

void forwardDue(Relay* relay) {
    const Millis now = clockNow();
    int kept = 0;
    for (int k = 0; k < relay->queued; ++k) {
        const RelayDatagram& d = relay->queue[k];
        if (d.due > now) {
            if (kept != k) {
                // Closes the gaps in place and keeps the order: with A due, B waiting and C due, B
                // moves to slot 0 and one is kept. `kept` never passes k, so no unread entry is
                // overwritten.
                relay->queue[kept] = d;
            }
            ++kept;
            continue;
        }
        // A datagram due during a black-out is lost too.
        if (now >= relay->blackoutUntil.load()) {
            // The host is reached from hostSide, so its answers come back to that socket, and the
            // guest sees them come from the port it sent to.
            const int fd = d.toHost ? relay->hostSide : relay->guestSide;
            const sockaddr_in* to = d.toHost ? &relay->host : &relay->guest;
            sendto(fd, d.bytes, d.size, 0, reinterpret_cast<const sockaddr*>(to), sizeof *to);
            ++relay->forwarded;
        }
    }
    relay->queued = kept;
}

}  // namespace

bool relayOpen(Relay* relay, std::uint16_t hostPort, const RelayParams& params) {
    relay->guestSide = openSocket();
    relay->hostSide = openSocket();
    relay->host = loopback(hostPort);
    relay->guestKnown = false;
    relay->params = params;
    relay->rng = params.seed * 0x9E3779B97F4A7C15ULL + 1;
    relay->queued = 0;
    relay->blackoutUntil = 0;
    relay->stop = false;
    relay->forwarded = 0;
    relay->dropped = 0;
    return relay->guestSide >= 0 && relay->hostSide >= 0;
}

std::uint16_t relayPort(const Relay* relay) {
    sockaddr_in at{};
    socklen_t length = sizeof at;
    getsockname(relay->guestSide, reinterpret_cast<sockaddr*>(&at), &length);
    return ntohs(at.sin_port);
}

void relayRun(Relay* relay, Millis limitMs) {
    const Millis until = clockNow() + limitMs;
    while (!relay->stop.load() && clockNow() < until) {
        pollfd fds[2] = {{relay->guestSide, POLLIN, 0}, {relay->hostSide, POLLIN, 0}};
        // Waiting at most 1 ms lets queued datagrams leave close to their due time, and `stop` be
        // noticed, even when nothing arrives.
        poll(fds, 2, 1);
        if ((fds[0].revents & POLLIN) != 0) {
            take(relay, relay->guestSide, true);
        }
        if ((fds[1].revents & POLLIN) != 0 && relay->guestKnown) {
            take(relay, relay->hostSide, false);
        }
        forwardDue(relay);
    }
}

void relayBlackout(Relay* relay, Millis ms) {
    // A new call replaces the end time, so a shorter black-out can cut a longer one short.
    relay->blackoutUntil = clockNow() + ms;
}

void relayClose(Relay* relay) {
    close(relay->guestSide);
    close(relay->hostSide);
}
