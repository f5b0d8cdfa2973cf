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
    NameLookup* serverName;    // the server's name, while it is looked up
    std::uint16_t serverPort;  // where to meet it once it is
};
