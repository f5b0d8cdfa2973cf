#pragma once
// A UDP relay on 127.0.0.1 between a guest and a host, for testing online
// play: the guest sends to the relay's port, the relay forwards to the host's
// port from a socket of its own, and the answers go back the same way. Each
// datagram is delayed and may be lost (seeded); a black-out drops everything
// both ways for a while.

#include <netinet/in.h>

#include <atomic>
#include <cstdint>

#include "platform/clock.h"

struct RelayParams {
    int delayMs;  // one way
    int lossPercent;
    std::uint64_t seed;
};

constexpr int kRelayQueueMax = 4096;
constexpr int kRelayDatagramMax = 1500;

struct RelayDatagram {
    Millis due;
    bool toHost;
    std::uint16_t size;
    std::uint8_t bytes[kRelayDatagramMax];
};

struct Relay {
    int guestSide;  // the socket the guest sends to
    int hostSide;   // the socket that talks to the host
    sockaddr_in host;
    sockaddr_in guest;
    bool guestKnown;
    RelayParams params;
    std::uint64_t rng;
    RelayDatagram queue[kRelayQueueMax];
    int queued;
    std::atomic<Millis> blackoutUntil;
    std::atomic<bool> stop;
    std::uint64_t forwarded;
    std::uint64_t dropped;
};

// Opens the relay towards the host's port. False when a socket fails.
bool relayOpen(Relay* relay, std::uint16_t hostPort, const RelayParams& params);
std::uint16_t relayPort(const Relay* relay);

// Forwards until `stop` is set or `limitMs` has passed; safe to run in a
// thread of its own while another sets a black-out.
void relayRun(Relay* relay, Millis limitMs);

// Drops everything both ways for `ms` from now.
void relayBlackout(Relay* relay, Millis ms);

void relayClose(Relay* relay);
