// What the kernel holds for a connection that does not read, and how a
// WebSocket game is judged by it: a real loopback connection whose reader
// stops, then reads; and the rule on a table of what the kernel showed,
// second by second.

#include "server/send_queue.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "server/websocket.h"

namespace {

// A connected pair on 127.0.0.1: the server's end, bounded and without
// blocking, and the reader's.
struct Pair {
    int server = -1;
    int reader = -1;

    Pair() {
        const int listening = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (listening < 0 || bind(listening, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            listen(listening, 1) != 0 ||
            getsockname(listening, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
            return;
        }
        reader = socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;  // as a reader that wants the server to hold the rest
        setsockopt(reader, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        if (connect(reader, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
            server = accept4(listening, nullptr, nullptr, SOCK_NONBLOCK);
        }
        close(listening);
    }
    ~Pair() {
        close(server);
        close(reader);
    }
};

// Writes to fd until the kernel takes no more; the bytes written.
std::size_t fill(int fd) {
    std::vector<char> chunk(16 * 1024, 'x');
    std::size_t written = 0;
    for (ssize_t n = 0; n >= 0; written += static_cast<std::size_t>(std::max<ssize_t>(n, 0))) {
        n = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
    }
    return written;
}

TEST(SendQueue, HoldsNoMoreThanItsBoundForAReaderThatStopsAndTellsWhenItReadsAgain) {
    Pair pair;
    ASSERT_GE(pair.server, 0);
    boundSendQueue(pair.server);
    const std::size_t written = fill(pair.server);
    usleep(100 * 1000);  // what was in flight settles
    SendQueue stopped{};
    ASSERT_TRUE(readSendQueue(pair.server, &stopped));
    EXPECT_GT(stopped.queued, 0u);
    // The kernel doubles the bound for its bookkeeping: the bytes stay
    // under that, far from what an unbounded queue takes on loopback (MBs).
    EXPECT_LE(stopped.queued, 2u * kSendBuffer);
    usleep(200 * 1000);
    SendQueue still{};
    ASSERT_TRUE(readSendQueue(pair.server, &still));
    EXPECT_EQ(still.acked, stopped.acked) << "nothing was read: nothing taken";

    // The reader takes everything: the kernel's count moves, its queue empties.
    std::vector<char> sink(64 * 1024);
    std::size_t read = 0;
    while (read < written) {
        const ssize_t n = recv(pair.reader, sink.data(), sink.size(), 0);
        ASSERT_GT(n, 0);
        read += static_cast<std::size_t>(n);
    }
    usleep(50 * 1000);
    SendQueue after{};
    ASSERT_TRUE(readSendQueue(pair.server, &after));
    EXPECT_EQ(after.queued, 0u);
    EXPECT_GT(after.acked, stopped.acked);
}

// One second's note of the kernel's queue for a game.
struct Note {
    std::uint32_t queued;
    std::uint64_t acked;
};

struct Case {
    const char* what;
    std::vector<Note> notes;  // one a second from 0; the first only shows where it stands
    WsOverdue verdict;        // at the last note's second
};

// `count` notes of `note`, then those of `then`.
std::vector<Note> notes(int count, Note note, std::vector<Note> then = {}) {
    std::vector<Note> all(static_cast<std::size_t>(count), note);
    all.insert(all.end(), then.begin(), then.end());
    return all;
}

// `count` notes of a queue the game takes a little of every second.
std::vector<Note> reading(int count) {
    std::vector<Note> all;
    for (int k = 1; k <= count; ++k) {
        all.push_back(Note{5000, static_cast<std::uint64_t>(k)});
    }
    return all;
}

TEST(SendQueue, AGameIsUnreadOnceItsKernelQueueTookNothingForTenSeconds) {
    const Note stuck{5000, 700};
    const std::vector<Case> cases = {
        {"never noted (no connection)", {}, WsOverdue::kNo},
        {"nothing queued", notes(11, Note{0, 700}), WsOverdue::kNo},
        {"queued, nothing taken for ten seconds", notes(12, stuck), WsOverdue::kUnread},
        {"queued, nothing taken for nine", notes(11, stuck), WsOverdue::kNo},
        {"queued, taken a little every second", reading(12), WsOverdue::kNo},
        {"stuck, then one read starts the time again", notes(6, stuck, notes(6, Note{5000, 900})),
         WsOverdue::kNo},
        {"stuck, emptied, stuck again", notes(6, stuck, notes(1, Note{0, 700}, notes(5, stuck))),
         WsOverdue::kNo},
    };
    auto bytes = std::make_unique<std::uint8_t[]>(kWsGameBytes);
    for (const Case& c : cases) {
        WsGame game = wsGameOn(bytes.get());
        wsOpen(&game, nullptr, Endpoint{}, 0);
        const std::uint8_t hello[] = {1};
        ASSERT_EQ(wsTakePiece(&game, hello, 1, true, true, true), WsPiece::kWhole);
        for (std::size_t k = 0; k < c.notes.size(); ++k) {
            wsNoteSendQueue(&game, c.notes[k].queued, c.notes[k].acked,
                            static_cast<Millis>(k) * 1000);
        }
        const Millis now = c.notes.empty() ? 20000 : static_cast<Millis>(c.notes.size() - 1) * 1000;
        EXPECT_EQ(wsOverdue(game, now), c.verdict) << c.what;
    }
}

}  // namespace
