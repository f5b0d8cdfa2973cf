#pragma once
// A game's side of the lobby's WebSocket, as a browser speaks it, on
// libwebsockets' client: for the server's tests, ws_side and ws_flood. One
// context carries any number of connections, serviced from the caller's
// thread; every message received whole is kept, in order.

#include <libwebsockets.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct WsPlace {
    const char* address;  // the server's IPv4 address
    int port;
    const char* path;      // "/lobby"
    const char* protocol;  // the subprotocol asked for, or null for none
    const char* from;      // the local address to connect from, or null
};

struct WsOutgoing {
    std::vector<std::uint8_t> bytes;
    bool text;
    int pieces;  // frames it is split into
};

struct WsClient {
    lws* wsi;
    bool connected;
    bool closed;              // after it was connected, or when it never was
    bool failed;              // the connection or the handshake failed
    std::uint16_t closeCode;  // the server's close status, 0 when none came
    std::vector<std::vector<std::uint8_t>> got;
    std::vector<std::uint8_t> partial;
    std::deque<WsOutgoing> toSend;
    int pieceSent;  // of the message at the front
};

// A context for client connections; with caFile, over TLS verified against
// that certificate authority. Null when it cannot be made.
lws_context* wsClientContext(const char* caFile);

// Starts connecting; false when it cannot even start.
bool wsClientConnect(lws_context* context, WsClient* client, const WsPlace& place, bool tls);

// Queues one message: binary unless `text`, in `pieces` frames.
void wsClientSend(WsClient* client, const std::uint8_t* bytes, std::size_t size, bool text = false,
                  int pieces = 1);

// One turn of the context's loop, waiting up to waitMs.
void wsClientService(lws_context* context, int waitMs);

// Closes the connection at once, without the closing handshake.
void wsClientDrop(WsClient* client);

// "ADDRESS:PORT" of --server, into address and port; false when it is not so.
bool readServerPlace(const char* text, std::string* address, int* port);
