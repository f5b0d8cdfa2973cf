// The ENet link through the UDP relay on 127.0.0.1: the handshake at a
// 100 ms round trip and black-outs that interrupt and resume or end a match,
// with both games sending an input packet every 16 ms as in a match; then a
// flood of junk datagrams a whole match through the relay shrugs off.

#include "relay/relay.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "net_support.h"
#include "session_pair.h"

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
    // The floor: ENet's connection and one exchange of hellos take two round
    // trips whatever either side does.
    std::printf(
        "connection and handshake through the relay at 100 ms: %lld ms (floor, two "
        "round trips as measured: %lld ms)\n",
        static_cast<long long>(took), static_cast<long long>(2 * r.pair.guest.roundTrip));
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
        EXPECT_EQ(ended, c.ends);
        for (const NetLink* link : {&r.pair.host, &r.pair.guest}) {
            EXPECT_EQ(lostTheOther(link->report.why), c.ends) << static_cast<int>(link->report.why);
        }
        if (c.ends) {
            // 5 s of silence from the last datagram heard, which may have
            // come up to a frame (and the service's millisecond) before the
            // black-out began.
            EXPECT_GE(over, kEndedAfter - 50);
            EXPECT_LT(over, kEndedAfter + 1500);
        }
        closeRelayed(&r);
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define BREVALIS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BREVALIS_ASAN 1
#endif
#endif

#ifdef BREVALIS_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
constexpr const char* kMemoryKind = "heap in use";
#else
constexpr const char* kMemoryKind = "RSS";
#endif

// The memory the test process holds, in kB. Under AddressSanitizer freed
// blocks wait in a quarantine, so the resident size grows with any churn of
// allocations: there the heap in use is what must stay flat.
long residentKb() {
#ifdef BREVALIS_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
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
#endif
}

// Junk datagrams from another port of this machine, at most ten a
// millisecond, for `ms`, at the given ports of 127.0.0.1 in turn. Returns how
// many were sent.
std::uint64_t floodJunk(const std::uint16_t* ports, int portCount, Millis ms) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::uint64_t rng = 12345;
    std::uint8_t junk[600];
    std::uint64_t sent = 0;
    const Millis begun = clockNow();
    while (clockNow() - begun < ms) {
        for (int k = 0; k < 10; ++k) {
            rng = rng * 6364136223846793005ULL + 1442695040888963407ULL;
            for (std::uint8_t& b : junk) {
                b = static_cast<std::uint8_t>(rng >> (b % 56));
            }
            const std::size_t size = 1 + (rng >> 40) % sizeof junk;
            to.sin_port = htons(ports[sent % static_cast<std::uint64_t>(portCount)]);
            sendto(fd, junk, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            ++sent;
        }
        clockSleep(1);
    }
    close(fd);
    return sent;
}

// What both sides of the match did over a stretch of it.
struct Stretch {
    Millis took;
    std::uint64_t junk;  // datagrams sent at them
    std::uint32_t played[2];
    std::uint32_t stalls[2];
};

// Plays `ms` of the match, with junk at both games' ports when `flood`.
Stretch playStretch(Millis ms, bool flood) {
    Stretch out{};
    const RollbackStats before[2] = {sides[0].session.rollback.sync.stats,
                                     sides[1].session.rollback.sync.stats};
    const std::uint16_t ports[2] = {sessionPort(&sides[0].session), sessionPort(&sides[1].session)};
    const Millis begun = clockNow();
    std::thread junk;
    if (flood) {
        junk = std::thread([&] { out.junk = floodJunk(ports, 2, ms); });
    }
    runSides(ms, [] { return false; });
    if (junk.joinable()) {
        junk.join();
    }
    out.took = clockNow() - begun;
    for (int p = 0; p < 2; ++p) {
        const RollbackStats& now = sides[p].session.rollback.sync.stats;
        out.played[p] = now.ticks - before[p].ticks;
        out.stalls[p] = now.stalls - before[p].stalls;
    }
    return out;
}

void printStretch(const char* name, const Stretch& s) {
    const double seconds = static_cast<double>(s.took) / 1000.0;
    std::printf(
        "%s: %llu junk datagrams (%.0f a second); ticks played host %u guest %u in %.1f s "
        "(%.1f and %.1f a second), stalls %u %u\n",
        name, static_cast<unsigned long long>(s.junk), static_cast<double>(s.junk) / seconds,
        s.played[0], s.played[1], seconds, s.played[0] / seconds, s.played[1] / seconds,
        s.stalls[0], s.stalls[1]);
}

// A whole online match through the relay, both sides stepping the rules:
// 5 s of it as it is, then 5 s with junk at both games' ports at up to
// 10,000 datagrams a second. Under the flood the match goes on at its pace,
// without an interruption, both sides still one match, and the process's
// memory stays where it was. The figures of both stretches are printed;
// scripts/measure_net.sh quotes them.
TEST(Relay, AFloodOfJunkNeitherInterruptsNorGrowsMemory) {
    constexpr Millis kStretch = 5000;
    startSides(kButtonRight, kButtonLeft);
    RelayedSides r;
    ASSERT_TRUE(openRelayedSides(&r, RelayParams{10, 0, 5}));
    ASSERT_TRUE(runSides(3000, bothDigested));
    ASSERT_NE(sessionPort(&sides[1].session), 0);
    printStretch("quiet", playStretch(kStretch, false));
    const long before = residentKb();
    const Stretch flood = playStretch(kStretch, true);
    const long after = residentKb();
    printStretch("flood", flood);
    std::printf("memory: %s %ld kB before the flood, %ld kB after\n", kMemoryKind, before, after);
    EXPECT_GT(flood.junk, 10000u);
    for (const Side& s : sides) {
        SCOPED_TRACE(sessionHosting(&s.session) ? "host" : "guest");
        EXPECT_EQ(s.interruptions, 0);
        EXPECT_FALSE(sessionOver(&s.session)) << static_cast<int>(sessionReport(&s.session).why);
        EXPECT_EQ(s.session.rollback.sync.desyncTick, kNoTick);
    }
    // A match held up even for a second would fall well short of this.
    const std::uint32_t due = static_cast<std::uint32_t>(kStretch * 60 / 1000);
    EXPECT_GE(flood.played[0], due * 3 / 4);
    EXPECT_GE(flood.played[1], due * 3 / 4);
    EXPECT_LT(after - before, 2048);
    // Still one match: both settle the same state a second on.
    const std::uint32_t next =
        std::max(sides[0].session.settledTicks, sides[1].session.settledTicks) + 60;
    for (Side& s : sides) {
        s.digestTick = next;
        s.digestAt = 0;
    }
    EXPECT_TRUE(runSides(3000, bothDigested));
    EXPECT_EQ(sides[0].digestAt, sides[1].digestAt);
    closeRelayedSides(&r);
}

}  // namespace
