#pragma once
// The desktop's wire (net/wire.h): ENet over UDP.

#include <enet/enet.h>

#include <cstdint>

#include "platform/lookup.h"

constexpr bool kPageLink = false;

struct Wire {
    ENetHost* host;
    ENetPeer* peer;            // the other game's, on the direct way
    ENetPeer* lobby;           // the lobby server's; null without one
    NameLookup* lookup;        // a name being looked up: the server's, or the host's
    bool lookingUpServer;      // which of the two
    std::uint16_t lookupPort;  // where to connect once it came
};
