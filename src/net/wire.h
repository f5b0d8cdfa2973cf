#pragma once
// What the link's bytes travel on, one wire a build. The desktop's is ENet
// over UDP (net/wire_enet.h): a host of its own, a peer for the other game
// on the direct way and one for the lobby server. The page's is one
// WebSocket to the server that served it (net/wire_web.h): everything goes
// through the server's relay, and what the browser delivers between two
// frames waits in a ring until the next one. The build picks the header
// (BREVALIS_WIRE_HEADER, CMakeLists.txt) as it picks the source beside it;
// net/link.h says what each wire does for the link's rules.

#include BREVALIS_WIRE_HEADER
