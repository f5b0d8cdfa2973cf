#pragma once
// Two ENet links in one test, a host and its guest on 127.0.0.1, serviced in
// turn a millisecond at a time on the real clock (ENet keeps its own).

#include <vector>

#include "net/transport.h"

struct Pair {
    NetLink host;
    NetLink guest;
    NetLink* extra = nullptr;    // a third game, serviced too
    std::vector<Packet> got[2];  // packets each side received: [0] host, [1] guest
    int readyEvents = 0;
    int interrupted[2] = {0, 0};
    int resumed[2] = {0, 0};
};

Versions ourVersions();

// A lobby server's place on 127.0.0.1 at `port`, with the room's code as
// typed (cut at kCodeLength).
MeetingPlace loopbackPlace(std::uint16_t port, const char* code, bool relayOnly);

// Hosts on a free port of 127.0.0.1, then joins it (or `port`, a relay).
bool hostPair(Pair* pair, const Versions& host);
bool joinPair(Pair* pair, const Versions& guest, std::uint16_t port);
bool openPair(Pair* pair, const Versions& host, const Versions& guest);
void closePair(Pair* pair);

// Services both sides once and notes their events.
void pumpOnce(Pair* pair);

// Services both sides until `done` holds or `limitMs` has passed.
template <typename Done>
bool pumpUntil(Pair* pair, Millis limitMs, Done done) {
    const Millis until = clockNow() + limitMs;
    while (clockNow() < until) {
        pumpOnce(pair);
        if (done(*pair)) {
            return true;
        }
        clockSleep(1);
    }
    return false;
}

bool bothReady(const Pair& pair);

// Whether a link ended on the other side's silence: its own 5 s, ENet's, or
// the other side's end report saying it heard nothing.
bool lostTheOther(LinkEnd why);
