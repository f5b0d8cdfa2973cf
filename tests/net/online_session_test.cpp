// Two sides of a real match over ENet on 127.0.0.1, each an OnlineSession as
// the match screen drives it: a frame every 16 ms, the confirmed ticks
// settled every frame. The handshake starts both on the host's match; a
// key held on one side moves that fighter on both; the versions, a player
// leaving, and black-outs through the relay end or hold both sides.

#include "net/online_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "net_support.h"
#include "real_match.h"
#include "relay/relay.h"
#include "sim/digest.h"

namespace {

constexpr std::uint64_t kDigestAtTick = 120;

struct Side {
    OnlineSession session;
    std::uint8_t buttons;
    std::uint64_t digestAt;  // of the settled state at kDigestAtTick, 0 before
    int interruptions;
    bool wasInterrupted;
};

Side sides[2];  // [0] the host, [1] the guest: each holds a whole match

void startSides(std::uint8_t hostButtons, std::uint8_t guestButtons) {
    for (Side& s : sides) {
        std::memset(static_cast<void*>(&s), 0, sizeof s);
    }
    sides[0].buttons = hostButtons;
    sides[1].buttons = guestButtons;
}

bool openSides(const Versions& host, std::uint16_t* hostPort) {
    if (!sessionHost(&sides[0].session, 0, hostMatch(11), host)) {
        return false;
    }
    *hostPort = netPort(&sides[0].session.link);
    return true;
}

// One side's frames, one every 16 ms, for up to `limitMs` or until `done`.
void runSide(Side* s, Millis limitMs, const std::function<bool()>& done,
             const std::atomic<bool>* stop) {
    const Millis begun = clockNow();
    std::uint32_t frames = 0;
    while (clockNow() - begun < limitMs && !*stop && !done()) {
        const bool due = (clockNow() - begun) / 16 >= frames;
        frames += due;
        sessionFrame(&s->session, s->buttons, due);
        TickInput in;
        while (sessionSettle(&s->session, &in)) {
            if (s->session.settledTicks == kDigestAtTick) {
                s->digestAt = matchDigest(&s->session.settled);
            }
        }
        if (s->session.link.interrupted && !s->wasInterrupted) {
            ++s->interruptions;
        }
        s->wasInterrupted = s->session.link.interrupted;
        clockSleep(1);
    }
}

// Both sides at once, each in its own thread as in two games, for up to
// `limitMs`, until `done` holds.
bool runSides(Millis limitMs, const std::function<bool()>& done) {
    std::atomic<bool> stop{false};
    std::thread guest([&] { runSide(&sides[1], limitMs, done, &stop); });
    runSide(&sides[0], limitMs, done, &stop);
    const bool finished = done();
    if (!finished) {
        stop = true;
    }
    guest.join();
    return done();
}

bool bothOver() {
    return sessionOver(&sides[0].session) && sessionOver(&sides[1].session);
}

void closeSides() {
    for (Side& s : sides) {
        netClose(&s.session.link);
    }
}

TEST(OnlineSession, BothSidesPlayTheHostsMatchAndSeeEachOthersKeys) {
    startSides(kButtonRight, kButtonLeft);
    std::uint16_t port = 0;
    ASSERT_TRUE(openSides(ourVersions(), &port));
    ASSERT_TRUE(sessionJoin(&sides[1].session, "127.0.0.1", port, ourVersions()));
    ASSERT_TRUE(runSides(3000, [] { return sides[0].digestAt != 0 && sides[1].digestAt != 0; }));
    const OnlineSession& host = sides[0].session;
    const OnlineSession& guest = sides[1].session;
    EXPECT_EQ(matchDigest(&guest.first), matchDigest(&host.first));
    EXPECT_EQ(matchDigest(&host.first), matchDigest(&host.offline))
        << "the host plays its own match";
    EXPECT_EQ(host.rollback.sync.me, 0);
    EXPECT_EQ(guest.rollback.sync.me, 1);
    EXPECT_EQ(sides[0].digestAt, sides[1].digestAt);
    // Each fighter moved the way its own side's key says, on both sides.
    for (const Side& s : sides) {
        const ma& now = s.session.settled;
        const ma& first = s.session.first;
        EXPECT_NE(now.playeurS[0].dir.x, first.playeurS[0].dir.x);
        EXPECT_NE(now.playeurS[1].dir.x, first.playeurS[1].dir.x);
    }
    // The guest closes its window: the host ends within a second.
    sessionLeave(&sides[1].session);
    const Millis left = clockNow();
    ASSERT_TRUE(runSides(2000, [] { return sessionOver(&sides[0].session); }));
    EXPECT_LT(clockNow() - left, 1000);
    EXPECT_EQ(host.end, SessionEnd::kLink);
    EXPECT_NE(std::strstr(host.line, "quitte"), nullptr) << host.line;
    closeSides();
}

TEST(OnlineSession, AnyVersionMismatchEndsBothSidesWithinASecondBeforeAMatch) {
    const Versions ours = ourVersions();
    const Versions theirs[] = {makeVersions(ours.rules, "1.0.9"),
                               makeVersions(static_cast<std::uint16_t>(ours.rules + 1), ours.game),
                               [&] {
                                   Versions v = ours;
                                   v.protocol = static_cast<std::uint8_t>(v.protocol + 1);
                                   return v;
                               }()};
    for (const Versions& v : theirs) {
        SCOPED_TRACE(v.game);
        startSides(0, 0);
        std::uint16_t port = 0;
        ASSERT_TRUE(openSides(ours, &port));
        ASSERT_TRUE(sessionJoin(&sides[1].session, "127.0.0.1", port, v));
        const Millis begun = clockNow();
        ASSERT_TRUE(runSides(3000, bothOver));
        EXPECT_LT(clockNow() - begun, 1000);
        for (const Side& s : sides) {
            EXPECT_FALSE(s.session.started);
            EXPECT_NE(std::strstr(s.session.line, "Versions differentes"), nullptr)
                << (s.session.link.hosting ? "host: " : "guest: ") << s.session.line;
            EXPECT_EQ(std::strchr(s.session.line, '\n'), nullptr);
        }
        closeSides();
    }
}

// Through the relay: a black-out of 3 s holds the match on both sides (no
// tick is played) and it goes on after; one of 6 s ends both.
TEST(OnlineSession, ABlackoutHoldsTheMatchThenResumesOrEndsIt) {
    struct Case {
        Millis blackout;
        bool ends;
    };
    for (const Case c : {Case{3000, false}, Case{6000, true}}) {
        SCOPED_TRACE(c.blackout);
        startSides(kButtonDown, kButtonUp);
        std::uint16_t port = 0;
        ASSERT_TRUE(openSides(ourVersions(), &port));
        Relay relay;
        ASSERT_TRUE(relayOpen(&relay, port, RelayParams{10, 0, 3}));
        std::thread running([&relay] { relayRun(&relay, 20000); });
        ASSERT_TRUE(sessionJoin(&sides[1].session, "127.0.0.1", relayPort(&relay), ourVersions()));
        ASSERT_TRUE(
            runSides(3000, [] { return sides[0].digestAt != 0 && sides[1].digestAt != 0; }));
        relayBlackout(&relay, c.blackout);
        runSides(1000, [] { return false; });  // the interruption shows after 0.5 s
        std::uint32_t held[2];
        for (int p = 0; p < 2; ++p) {
            EXPECT_TRUE(sides[p].session.link.interrupted) << p;
            held[p] = sides[p].session.rollback.sync.frame;
        }
        runSides(1500, [] { return false; });
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(sides[p].session.rollback.sync.frame, held[p]) << "the match holds, " << p;
        }
        runSides(c.blackout + 1500, [] { return bothOver(); });
        for (int p = 0; p < 2; ++p) {
            const OnlineSession& s = sides[p].session;
            EXPECT_EQ(sessionOver(&s), c.ends) << p << ": " << s.line;
            if (!c.ends) {
                EXPECT_FALSE(s.link.interrupted);
                EXPECT_GT(s.rollback.sync.frame, held[p] + 30) << "play went on, " << p;
            } else {
                EXPECT_NE(strcasestr(s.line, "connexion"), nullptr) << s.line;
            }
        }
        relay.stop = true;
        running.join();
        relayClose(&relay);
        closeSides();
    }
}

}  // namespace
