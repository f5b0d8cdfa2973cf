#pragma once
// Where a host can be reached, and where a guest is asked to go.

#include <cstddef>
#include <cstdint>

constexpr std::size_t kHostNameMax = 128;  // bytes of a host's name, terminated

// This machine's IPv4 addresses but the loopback, separated by spaces, in
// `out` (at most `size` bytes, terminated); "127.0.0.1" when it has no other.
void localAddresses(char* out, std::size_t size);

// Splits "host" or "host:port" into its host (at most hostSize - 1 bytes)
// and its port, `fallback` when none is given. False for an empty host, a
// host too long, or a port that is not a number from 1 to 65535.
bool splitAddress(const char* text, std::uint16_t fallback, char* host, std::size_t hostSize,
                  std::uint16_t* port);

// This machine's IPv4 address on the way to `host` (network order), as the
// routing table chooses it; 0 when there is none. Sends nothing.
std::uint32_t ownAddressTowards(std::uint32_t host);

// Sends one byte from `socket` to host:port (network order, port as is)
// with the IP time-to-live `ttl`, then puts the socket's own back: a first
// datagram that opens this side's router without reaching the other's.
void sendShortLived(int socket, std::uint32_t host, std::uint16_t port, int ttl);
