/*
 * Opens, drives and closes a host and a guest link joined over loopback in one process, and keeps
 * count of what each one reports. Nothing here waits: a test calls pumpOnce repeatedly until the
 * state it wants, such as bothReady, holds.
 */
#include "net_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

Versions ourVersions() {
    return makeVersions(1, "1.1.0");
}

MeetingPlace loopbackPlace(std::uint16_t port, const char* code, bool relayOnly) {
    MeetingPlace place{};
    std::snprintf(place.server, sizeof place.server, "127.0.0.1");
    place.serverPort = port;
    // Copies no terminator and at most kCodeLength characters; a shorter code leaves zeros from
    // the initialisation behind it.
    std::memcpy(place.code, code, std::min<std::size_t>(std::strlen(code), kCodeLength));
    place.relayOnly = relayOnly;
    return place;
}

bool hostPair(Pair* pair, const Versions& host) {
    return netHost(&pair->host, "127.0.0.1", 0, host);
}

bool joinPair(Pair* pair, const Versions& guest, std::uint16_t port) {
    return netJoin(&pair->guest, "127.0.0.1", port, guest);
}

bool openPair(Pair* pair, const Versions& host, const Versions& guest) {
    // The host opens first because the guest needs its port; if hosting fails, no join is tried.
    return hostPair(pair, host) && joinPair(pair, guest, netPort(&pair->host));
}

void closePair(Pair* pair) {
    netClose(&pair->host);
    netClose(&pair->guest);
}

void pumpOnce(Pair* pair) {
    NetLink* sides[2] = {&pair->host, &pair->guest};
    for (int p = 0; p < 2; ++p) {
        Packet packet;
        // The cap of 64 events keeps a busy side from holding up the other.
        for (int k = 0; k < 64; ++k) {
            const NetEvent e = netService(sides[p], &packet);
            if (e == NetEvent::kNone || e == NetEvent::kEnded) {
                break;
            }
            pair->readyEvents += e == NetEvent::kReady;
            pair->interrupted[p] += e == NetEvent::kInterrupted;
            pair->resumed[p] += e == NetEvent::kResumed;
            if (e == NetEvent::kPacket) {
                pair->got[p].push_back(packet);
            }
        }
    }
    if (pair->extra != nullptr) {
        // The extra link is serviced for one event a pass, and its packet is discarded.
        Packet packet;
        netService(pair->extra, &packet);
    }
}

bool bothReady(const Pair& pair) {
    return pair.host.state == LinkState::kReady && pair.guest.state == LinkState::kReady;
}

bool lostTheOther(LinkEnd why) {
    return why == LinkEnd::kSilence || why == LinkEnd::kCut || why == LinkEnd::kTheyLostUs;
}
