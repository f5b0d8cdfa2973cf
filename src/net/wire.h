#pragma once
// What the link's bytes travel on, one wire a build. The desktop's is ENet
// over UDP: a host of its own, a peer for the other game on the direct way
// and one for the lobby server. The page's is one WebSocket to the server
// that served it: everything goes through the server's relay, and what the
// browser delivers between two frames waits in a ring until the next one.
// net/link.h says what each wire does for the link's rules.

#include <cstdint>

#include "net/message_ring.h"

#ifdef __EMSCRIPTEN__

// The browser's build: no direct way, only the server that served the page.
constexpr bool kPageLink = true;

struct Wire {
    int socket;    // emscripten's handle, 0 when none
    bool opened;   // the browser said the socket opened
    bool closed;   // it closed or failed: nothing more comes
    bool upTold;   // the link heard it opened
    bool endTold;  // the link heard it closed
    MessageRing ring;
};

#else

#include <enet/enet.h>

constexpr bool kPageLink = false;

struct Wire {
    ENetHost* host;
    ENetPeer* peer;   // the other game's, on the direct way
    ENetPeer* lobby;  // the lobby server's; null without one
};

#endif
