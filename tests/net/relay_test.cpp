// The ENet link through the UDP relay on 127.0.0.1: the handshake at a
// 100 ms round trip, black-outs that interrupt and resume or end a match,
// and a flood of junk datagrams the link shrugs off. Both games send an
// input packet every 16 ms, as in a match.

#include "relay/relay.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "net_support.h"

namespace {

struct RelayedPair {
    Pair pair;
    Relay relay;
    std::thread running;
};

bool openRelayed(RelayedPair* r, int delayMs, int lossPercent) {
    if (!hostPair(&r->pair, ourVersions()) ||
        !relayOpen(&r->relay, netPort(&r->pair.host), RelayParams{delayMs, lossPercent, 7})) {
        return false;
    }
    r->running = std::thread([r] { relayRun(&r->relay, 30000); });
    return joinPair(&r->pair, ourVersions(), relayPort(&r->relay));
}

void closeRelayed(RelayedPair* r) {
    r->relay.stop = true;
    r->running.join();
    relayClose(&r->relay);
    closePair(&r->pair);
}

// Each side's input packet of this frame, while its link is ready.
void sendFrame(Pair* pair, std::uint32_t frame) {
    for (NetLink* link : {&pair->host, &pair->guest}) {
        if (link->state == LinkState::kReady) {
            Packet p{};
            p.kind = PacketKind::kInputs;
            p.inputs = Inputs{link->session, frame, 1, {1}, 0, frame, 0};
            netSend(link, p);
        }
    }
}

// Plays frames for `ms`, or until both sides ended.
void playFor(Pair* pair, Millis ms) {
    const Millis begun = clockNow();
    std::uint32_t frame = 0;
    pumpUntil(pair, ms, [&](const Pair& p) {
        const std::uint32_t due = static_cast<std::uint32_t>((clockNow() - begun) / 16);
        while (frame < due) {
            sendFrame(pair, frame++);
        }
        return p.host.state == LinkState::kEnded && p.guest.state == LinkState::kEnded;
    });
}

TEST(Relay, HandshakeAtA100MsRoundTrip) {
    RelayedPair r;
    ASSERT_TRUE(openRelayed(&r, 50, 0));
    const Millis begun = clockNow();
    ASSERT_TRUE(pumpUntil(&r.pair, 3000, [](const Pair& p) { return bothReady(p); }));
    const Millis took = clockNow() - begun;
    std::printf("connection and handshake through the relay at 100 ms: %lld ms\n",
                static_cast<long long>(took));
    EXPECT_GE(r.pair.guest.roundTrip, 100);
    closeRelayed(&r);
}

// A black-out shorter than the interruption threshold goes unnoticed; one of
// 3 s interrupts and resumes; one of 6 s ends both sides after 5 s.
TEST(Relay, BlackoutsInterruptResumeOrEnd) {
    struct Case {
        Millis blackout;
        bool interrupts;
        bool ends;
    };
    const Case cases[] = {{400, false, false}, {3000, true, false}, {6000, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blackout);
        RelayedPair r;
        ASSERT_TRUE(openRelayed(&r, 10, 0));
        ASSERT_TRUE(pumpUntil(&r.pair, 2000, [](const Pair& p) { return bothReady(p); }));
        playFor(&r.pair, 300);
        const Millis blackoutAt = clockNow();
        relayBlackout(&r.relay, c.blackout);
        playFor(&r.pair, c.blackout + 1500);
        const Millis over = clockNow() - blackoutAt;
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(r.pair.interrupted[p] > 0, c.interrupts) << p;
            EXPECT_EQ(r.pair.resumed[p] > 0, c.interrupts && !c.ends) << p;
        }
        const bool ended =
            r.pair.host.state == LinkState::kEnded && r.pair.guest.state == LinkState::kEnded;
        EXPECT_EQ(ended, c.ends) << r.pair.host.line << " / " << r.pair.guest.line;
        if (c.ends) {
            EXPECT_GE(over, kEndedAfter);
            EXPECT_LT(over, kEndedAfter + 1500);
        }
        closeRelayed(&r);
    }
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> kb;
            break;
        }
    }
    return kb;
}

// Junk from another port of this machine: 10,000 datagrams a second for 5 s
// at the host's port. The match goes on without an interruption, and the
// process's memory stays where it was.
TEST(Relay, AFloodOfJunkNeitherInterruptsNorGrowsMemory) {
    Pair pair;
    ASSERT_TRUE(openPair(&pair, ourVersions(), ourVersions()));
    ASSERT_TRUE(pumpUntil(&pair, 2000, [](const Pair& p) { return bothReady(p); }));
    playFor(&pair, 500);
    const long before = residentKb();
    std::atomic<bool> stop{false};
    std::uint64_t sent = 0;
    std::thread flood([&] {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(netPort(&pair.host));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::uint64_t rng = 12345;
        std::uint8_t junk[600];
        const Millis begun = clockNow();
        while (!stop && clockNow() - begun < 5000) {
            // Ten a millisecond at most.
            for (int k = 0; k < 10; ++k) {
                rng = rng * 6364136223846793005ULL + 1442695040888963407ULL;
                for (std::uint8_t& b : junk) {
                    b = static_cast<std::uint8_t>(rng >> (b % 56));
                }
                const std::size_t size = 1 + (rng >> 40) % sizeof junk;
                sendto(fd, junk, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
                ++sent;
            }
            clockSleep(1);
        }
        close(fd);
    });
    const std::size_t heardBefore = pair.got[0].size();
    playFor(&pair, 5000);
    stop = true;
    flood.join();
    const long after = residentKb();
    std::printf("junk sent %llu; host heard %zu input packets meanwhile; RSS %ld -> %ld kB\n",
                static_cast<unsigned long long>(sent), pair.got[0].size() - heardBefore, before,
                after);
    EXPECT_GT(sent, 10000u);
    EXPECT_EQ(pair.interrupted[0] + pair.interrupted[1], 0);
    EXPECT_TRUE(bothReady(pair));
    EXPECT_LT(after - before, 2048);
    closePair(&pair);
}

}  // namespace
