#pragma once
// The server's command line: the port, the address, the lobby's limits, the
// page's folder and the certificate.

#include <cstddef>
#include <cstdint>

#include "lobby/lobby.h"

constexpr int kSpareSlots = 8;   // games beyond the limit on each transport, to tell them "full"
constexpr int kMaxSlots = 4000;  // ENet numbers its peers in 12 bits

struct ServerOptions {
    const char* address;  // null: every interface
    std::uint16_t port;   // UDP and TCP alike
    LobbyLimits limits;
    const char* site;  // the page's folder, or null
    const char* cert;  // TLS: both or neither
    const char* key;
};

// Reads the command line (--port N, --address A, --rooms N, --games N,
// --games-per-address N, --packets-per-second N, --failed-codes-per-minute N,
// --watchers N, --site DIR, --cert FILE, --key FILE). False with a line in error[size]
// when an option is unknown or out of range, or a certificate comes without
// its key.
bool readServerOptions(int argc, const char* const* argv, ServerOptions* options, char* error,
                       std::size_t size);
