#pragma once
// Which TCP connections the server keeps: so many in all, so many from one
// address, decided before a byte is read. A connection's record follows it
// through libwebsockets until it closes, and after, while the kernel still
// sends what it was given (web.cpp): its address' place is held until then.

#include <cstdint>
#include <vector>

#include "meet/message.h"
#include "platform/clock.h"

struct lws;

// One TCP connection, HTTP or WebSocket.
struct Connection {
    bool open;
    Endpoint from;
    int game;             // its WsGame once a WebSocket game, else -1
    int socket;           // the server's own hold on its socket, -1 when none
    lws* wsi;             // its connection in libwebsockets, null once it closed it
    Millis openedAt;      // when it was taken
    bool asked;           // a request's headers came whole
    Millis drainBy;       // libwebsockets closed it and the kernel still sends: reset then
    std::uint64_t acked;  // the bytes the other end took, as last seen
    Millis stuckUntil;    // open, bytes wait that it takes nothing of: closed then (0: not so)
    bool unread;          // closed for that: reset at once
};

struct ConnectionsFrom {
    std::uint32_t host;
    int count;
};

struct Admission {
    std::vector<Connection> connections;
    std::vector<ConnectionsFrom> from;  // as many: every open connection's address
    int open;
    int perAddress;
};

// Room for `most` connections, `perAddress` from one address.
void admissionInit(Admission* admission, int most, int perAddress);

// Whether a connection from `from` is kept.
bool admits(const Admission& admission, Endpoint from);

// A kept connection's record, or null when the tables are full.
Connection* admissionOpen(Admission* admission, Endpoint from);

// The connection closed: its record and its place in its address' count are free.
void admissionClose(Admission* admission, Connection* connection);
