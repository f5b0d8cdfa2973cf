#pragma once
// What the kernel holds for one TCP connection: the bytes it has yet to see
// the other end take, and how many it took in all. A connection that does
// not read is judged by these, as by the server's own queue: its kernel
// queue, bounded by kSendBuffer, stays full and its count stops.

#include <cstdint>

// Each connection's send buffer, asked of the kernel (which doubles it for
// its own bookkeeping): what one connection can make the kernel hold,
// whatever it reads. A page's file still goes as fast as a phone 100 ms
// away reads it: about 600 kB a second.
constexpr int kSendBuffer = 64 * 1024;

struct SendQueue {
    std::uint32_t queued;  // sent and not yet acknowledged, or not yet sent
    std::uint64_t acked;   // acknowledged by the other end since the connection opened
};

// The kernel's figures for the socket `fd`; false when it cannot tell.
bool readSendQueue(int fd, SendQueue* out);

// Bounds what the kernel holds for the socket `fd` to kSendBuffer.
void boundSendQueue(int fd);

// Closes the socket `fd` with a reset: the kernel drops what it still holds
// for it at once, rather than keep it, orphaned, for minutes.
void resetConnection(int fd);
