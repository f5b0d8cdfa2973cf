#pragma once
// The addresses the load tools take: the server's as IP:PORT, and sources
// that are this machine's own (127/8, or the documentation ranges a test's
// network namespace puts on its loopback), so a tool never sends elsewhere.

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// An IPv4 address in network order; 0 when it is none.
inline std::uint32_t ipv4(const char* text) {
    in_addr a{};
    return inet_pton(AF_INET, text, &a) == 1 ? a.s_addr : 0;
}

// IP:PORT into *host and *port; false without the colon.
inline bool readServerAddress(const char* text, std::uint32_t* host, std::uint16_t* port) {
    const char* colon = std::strrchr(text, ':');
    if (colon == nullptr) {
        return false;
    }
    *host = ipv4(std::string(text, colon).c_str());
    *port = static_cast<std::uint16_t>(std::atoi(colon + 1));
    return true;
}

inline bool loopback(std::uint32_t a) {
    return (ntohl(a) >> 24) == 127;
}

// 192.0.2/24, 198.51.100/24 or 203.0.113/24: in a test's namespace, this
// machine's own; never a real network.
inline bool documentation(std::uint32_t a) {
    const std::uint32_t net = ntohl(a) >> 8;
    return net == 0xc00002 || net == 0xc63364 || net == 0xcb0071;
}
