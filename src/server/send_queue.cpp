/*
 * Asks the kernel about one TCP socket, and sets how much it may buffer and how the socket ends.
 */
#include "server/send_queue.h"

// The kernel's own tcp_info: the C library's lacks the acknowledged count.
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>

bool readSendQueue(int fd, SendQueue* out) {
    int queued = 0;
    tcp_info info{};
    socklen_t size = sizeof info;
    // An older kernel fills a shorter tcp_info and says so in size; without the last test its
    // missing acknowledged count would read as 0.
    if (ioctl(fd, SIOCOUTQ, &queued) != 0 || queued < 0 ||
        getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked) {
        return false;
    }
    *out = SendQueue{static_cast<std::uint32_t>(queued), info.tcpi_bytes_acked};
    return true;
}

void boundSendQueue(int fd) {
    const int size = kSendBuffer;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

void resetConnection(int fd) {
    // Lingering on, for zero seconds, makes close send a reset, so it must be set before the
    // close.
    const linger now{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    close(fd);
}
