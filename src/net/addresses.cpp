/*
 * Answers questions about IPv4 addresses through the system's socket calls, and sends one datagram
 * with a passing time-to-live. The functions share no state and none calls another. Hosts given as
 * numbers stay in network order throughout, while ports are plain numbers turned by htons() just
 * before use.
 */
#include "net/addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

void localAddresses(char* out, std::size_t size) {
    if (size == 0) {
        return;
    }
    out[0] = '\0';
    std::size_t used = 0;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
            if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) {
                continue;
            }
            sockaddr_in in;
            std::memcpy(&in, a->ifa_addr, sizeof in);
            if ((ntohl(in.sin_addr.s_addr) >> 24) == 127) {
                continue;
            }
            char text[INET_ADDRSTRLEN];
            if (inet_ntop(AF_INET, &in.sin_addr, text, sizeof text) == nullptr) {
                continue;
            }
            const int n = std::snprintf(out + used, size - used, "%s%s", used > 0 ? " " : "", text);
            // snprintf() returns the length it needed, so n reaching the room left means a cut
            // address. Ending the text at `used` again drops the partial one and keeps the whole
            // ones before it.
            if (n < 0 || static_cast<std::size_t>(n) >= size - used) {
                out[used] = '\0';
                break;
            }
            used += static_cast<std::size_t>(n);
        }
        freeifaddrs(list);
    }
    if (used == 0) {
        std::snprintf(out, size, "127.0.0.1");
    }
}

bool splitAddress(const char* text, std::uint16_t fallback, char* host, std::size_t hostSize,
                  std::uint16_t* port) {
    const char* colon = std::strrchr(text, ':');
    const std::size_t length =
        colon != nullptr ? static_cast<std::size_t>(colon - text) : std::strlen(text);
    if (length == 0 || length >= hostSize) {
        return false;
    }
    long number = fallback;
    if (colon != nullptr) {
        const char* digits = colon + 1;
        // Five digits at most keep the number under 100000, so the sum below cannot overflow
        // before its range is checked.
        if (*digits == '\0' || std::strlen(digits) > 5) {
            return false;
        }
        number = 0;
        for (const char* c = digits; *c != '\0'; ++c) {
            if (*c < '0' || *c > '9') {
                return false;
            }
            number = number * 10 + (*c - '0');
        }
        if (number < 1 || number > 65535) {
            return false;
        }
    }
    // Written only once every check has passed: a refusal leaves the caller's host and port as
    // they were.
    std::memcpy(host, text, length);
    host[length] = '\0';
    *port = static_cast<std::uint16_t>(number);
    return true;
}

std::uint32_t ownAddressTowards(std::uint32_t host) {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) {
        return 0;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);  // any port: a UDP connect only picks the route
    to.sin_addr.s_addr = host;
    sockaddr_in own{};
    socklen_t size = sizeof own;
    // The order matters: connect() gives the unbound socket its local address, which getsockname()
    // then reads.
    const bool found = connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
                       getsockname(s, reinterpret_cast<sockaddr*>(&own), &size) == 0;
    close(s);
    return found ? own.sin_addr.s_addr : 0;
}

void sendShortLived(int socket, std::uint32_t host, std::uint16_t port, int ttl) {
    // The socket is the caller's and outlives this call, so its time-to-live is read before it is
    // changed.
    int usual = 64;
    socklen_t size = sizeof usual;
    const bool known = getsockopt(socket, IPPROTO_IP, IP_TTL, &usual, &size) == 0;
    if (setsockopt(socket, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) != 0) {
        return;  // a datagram at the usual TTL could shut the other's router
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = host;
    const std::uint8_t nothing = 0;  // shorter than any ENet header: ignored on arrival
    sendto(socket, &nothing, 1, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (known) {
        setsockopt(socket, IPPROTO_IP, IP_TTL, &usual, sizeof usual);
    }
}
