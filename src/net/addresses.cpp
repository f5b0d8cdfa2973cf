#include "net/addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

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
    std::memcpy(host, text, length);
    host[length] = '\0';
    *port = static_cast<std::uint16_t>(number);
    return true;
}
