// Two sides of a real match over ENet on 127.0.0.1, each an OnlineSession as
// the match screen drives it (session_pair.h). The handshake starts both on
// the host's match; a key held on one side moves that fighter on both; the
// versions, a player leaving, black-outs through the relay, a state that
// differs and the pause end or hold both sides alike.

#include "net/online_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "damage.h"
#include "net_support.h"
#include "real_match.h"
#include "session_pair.h"
#include "sim/digest.h"

namespace {

TEST(OnlineSession, BothSidesPlayTheHostsMatchAndSeeEachOthersKeys) {
    startSides(kButtonRight, kButtonLeft);
    std::uint16_t port = 0;
    ASSERT_TRUE(openSides(ourVersions(), &port));
    ASSERT_TRUE(sessionJoin(&sides[1].session, "127.0.0.1", port, ourVersions()));
    ASSERT_TRUE(runSides(3000, bothDigested));
    const OnlineSession& host = sides[0].session;
    const OnlineSession& guest = sides[1].session;
    EXPECT_EQ(matchDigest(&guest.first), matchDigest(&host.first));
    static ma offline;
    buildMatch(host.offline, &offline);
    EXPECT_EQ(matchDigest(&host.first), matchDigest(&offline)) << "the host plays its own match";
    EXPECT_EQ(host.rollback.sync.me, 0);
    EXPECT_EQ(guest.rollback.sync.me, 1);
    EXPECT_EQ(sides[0].digestAt, sides[1].digestAt);
    // Each side compared the other's digest reports as it played: they agree.
    for (const Side& s : sides) {
        EXPECT_GE(s.session.rollback.sync.stats.compared, 2u);
        EXPECT_EQ(s.session.rollback.sync.desyncTick, kNoTick);
    }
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
    EXPECT_EQ(sessionReport(&host).why, LinkEnd::kTheyLeft);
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
            SCOPED_TRACE(sessionHosting(&s.session) ? "host" : "guest");
            EXPECT_FALSE(sessionStarted(&s.session));
            const LinkReport& report = sessionReport(&s.session);
            EXPECT_EQ(report.why, LinkEnd::kVersions);
            // Both name the guest's version and the host's.
            const bool hosting = sessionHosting(&s.session);
            EXPECT_TRUE(sameVersions(report.ours, hosting ? ours : v));
            EXPECT_TRUE(sameVersions(report.theirs, hosting ? v : ours));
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
        RelayedSides r;
        ASSERT_TRUE(openRelayedSides(&r, RelayParams{10, 0, 3}));
        ASSERT_TRUE(runSides(3000, bothDigested));
        relayBlackout(&r.relay, c.blackout);
        runSides(1000, [] { return false; });  // the interruption shows after 0.5 s
        std::uint32_t held[2];
        for (int p = 0; p < 2; ++p) {
            EXPECT_TRUE(sessionInterrupted(&sides[p].session)) << p;
            held[p] = sides[p].session.rollback.sync.frame;
        }
        runSides(1500, [] { return false; });
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(sides[p].session.rollback.sync.frame, held[p]) << "the match holds, " << p;
        }
        runSides(c.blackout + 1500, [] { return bothOver(); });
        for (int p = 0; p < 2; ++p) {
            const OnlineSession& s = sides[p].session;
            EXPECT_EQ(sessionOver(&s), c.ends) << p;
            EXPECT_EQ(lostTheOther(sessionReport(&s).why), c.ends)
                << p << ": " << static_cast<int>(sessionReport(&s).why);
            if (!c.ends) {
                EXPECT_FALSE(sessionInterrupted(&s));
                EXPECT_GT(s.rollback.sync.frame, held[p] + 30) << "play went on, " << p;
            }
        }
        closeRelayedSides(&r);
    }
}

// A player leaves through a link with a 100 ms round trip and 5 % loss each
// way, while the other plays on: both sides settle (and so record) the same
// ticks, to the same state, whichever side leaves and whenever. The leaver
// keeps what it had settled, and neither side is held up for long.
TEST(OnlineSession, BothSidesOfAMatchOnePlayerLeftEndOnOneTickAndOneState) {
    struct Case {
        int leaver;
        std::uint32_t frame;  // of the leaver's, counted from the first frame due
        std::uint64_t seed;   // of the relay's losses
    };
    const Case cases[] = {{0, 180, 21}, {1, 180, 22}, {0, 211, 23}, {1, 233, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.leaver << " leaves at frame " << c.frame);
        startSides(kButtonRight, kButtonLeft);
        for (Side& s : sides) {
            // Inputs that change, so a tick's input matters to the state.
            s.press = [](const Side& side) {
                const bool turn = (side.frames / 7) % 2 != 0;
                return turn ? static_cast<std::uint8_t>(kButtonDown) : side.buttons;
            };
        }
        sides[c.leaver].leaveAtFrame = c.frame;
        RelayedSides r;
        ASSERT_TRUE(openRelayedSides(&r, RelayParams{50, 5, c.seed}));
        ASSERT_TRUE(runSides(10000, bothOver));
        const Side& leaving = sides[c.leaver];
        const Side& staying = sides[1 - c.leaver];
        EXPECT_EQ(leaving.session.end, SessionEnd::kLeft);
        EXPECT_EQ(staying.session.end, SessionEnd::kLink);
        EXPECT_EQ(sessionReport(&staying.session).why, LinkEnd::kTheyLeft);
        EXPECT_GT(leaving.settledAtLeave, c.frame / 2) << "the match was under way";
        EXPECT_GE(leaving.session.settledTicks, leaving.settledAtLeave);
        EXPECT_EQ(sides[0].session.settledTicks, sides[1].session.settledTicks);
        EXPECT_EQ(matchDigest(&sides[0].session.settled), matchDigest(&sides[1].session.settled));
        // Closed after about a round trip or two, the other side told as soon,
        // and no frame held up meanwhile: a blocked one would take the whole
        // wait for the other side's inputs.
        EXPECT_GT(leaving.leaveTook, 0);
        EXPECT_LE(leaving.leaveTook, kLeaveInputsWait + kLeaveReportWait + 100);
        EXPECT_LT(leaving.longestLeavingFrame, 100);
        EXPECT_LT(staying.endedAt - leaving.leftAt, 2000);
        std::printf(
            "side %d left after %u ticks, both end after %u: held up %lld ms, the other "
            "side ended %lld ms after the leave\n",
            c.leaver, leaving.settledAtLeave, leaving.session.settledTicks,
            static_cast<long long>(leaving.leaveTook),
            static_cast<long long>(staying.endedAt - leaving.leftAt));
        closeRelayedSides(&r);
    }
}

// The leave report is lost: a black-out begins as the player leaves, while
// the other side plays on. The leaver is back within its bound all the same,
// and the other side ends on the link's silence, as for any link that ends.
TEST(OnlineSession, ALeaveThatNeverArrivesEndsTheOtherSideOnTheSilence) {
    startSides(kButtonRight, kButtonLeft);
    RelayedSides r;
    ASSERT_TRUE(openRelayedSides(&r, RelayParams{50, 0, 25}));
    ASSERT_TRUE(runSides(5000, bothDigested));
    Millis blackoutAt = 0;
    sides[1].leaveAtFrame = sides[1].frames + 30;
    sides[1].beforeLeave = [&] {
        blackoutAt = clockNow();
        relayBlackout(&r.relay, kEndedAfter + 3000);
    };
    ASSERT_TRUE(runSides(kEndedAfter + 4000, bothOver));
    EXPECT_LE(sides[1].leaveTook, kLeaveInputsWait + kLeaveReportWait + 100);
    EXPECT_EQ(sides[1].session.end, SessionEnd::kLeft);
    // The silence counts from the last datagram heard, up to a frame before
    // the black-out began.
    const Millis ended = sides[0].endedAt - blackoutAt;
    EXPECT_GE(ended, kEndedAfter - 50);
    EXPECT_LT(ended, kEndedAfter + 1500);
    EXPECT_EQ(sides[0].session.end, SessionEnd::kLink);
    const LinkEnd why = sessionReport(&sides[0].session).why;
    EXPECT_TRUE(why == LinkEnd::kSilence || why == LinkEnd::kCut) << static_cast<int>(why);
    std::printf(
        "leave report lost: the leaver held up %lld ms, the other side ended after "
        "%lld ms\n",
        static_cast<long long>(sides[1].leaveTook), static_cast<long long>(ended));
    closeRelayedSides(&r);
}

// The guest's state goes wrong mid-match (damage.h). The next digest report
// differs, and both sides stop on a desynchronisation naming the same tick.
TEST(OnlineSession, AStateThatDiffersEndsBothSidesOnADesync) {
    startSides(kButtonRight, kButtonLeft);
    std::uint16_t port = 0;
    ASSERT_TRUE(openSides(ourVersions(), &port));
    ASSERT_TRUE(sessionJoin(&sides[1].session, "127.0.0.1", port, ourVersions()));
    ASSERT_TRUE(runSides(3000, bothDigested));
    damageState(&sides[1].session);
    const Rollback<ma>* damaged = &sides[1].session.rollback;
    const std::uint32_t digestedBefore = damaged->sync.digestedUpTo;
    const std::uint32_t frameAt = damaged->sync.frame;
    ASSERT_TRUE(runSides(3000, bothOver));
    const std::uint32_t tick = sessionReport(&sides[0].session).tick;
    for (const Side& s : sides) {
        SCOPED_TRACE(sessionHosting(&s.session) ? "host" : "guest");
        EXPECT_EQ(s.session.end, SessionEnd::kDesync);
        EXPECT_EQ(sessionReport(&s.session).why, LinkEnd::kDesync);
        EXPECT_EQ(sessionReport(&s.session).tick, tick);
        EXPECT_GT(tick, digestedBefore);
        EXPECT_LE(tick, frameAt + kDigestEvery);
        EXPECT_EQ(tick % kDigestEvery, 0u);
    }
    closeSides();
}

// The pause is an input like the others: a press of pause on one side
// pauses both on the same tick, a press of resume on the other ends the
// pause on both on the same tick, and the two stay one match.
TEST(OnlineSession, APauseOnEitherSideHoldsBothAndTheOtherSideResumes) {
    constexpr std::uint32_t kPauseFrame = 60;
    constexpr std::uint32_t kPausedTicks = 60;  // the resume waits this long into the pause
    for (const int pauser : {0, 1}) {
        SCOPED_TRACE(pauser == 0 ? "the host pauses" : "the guest pauses");
        startSides(kButtonDown, kButtonUp);
        Side* pausing = &sides[pauser];
        Side* resuming = &sides[1 - pauser];
        pausing->press = [](const Side& s) {
            return static_cast<std::uint8_t>(s.buttons |
                                             (s.frames == kPauseFrame ? kButtonPause : 0));
        };
        bool resumed = false;
        resuming->press = [&resumed](const Side& s) {
            const bool now = !resumed && s.settledPhase == Phase::kPause &&
                             s.session.settledTicks >= s.changes[0].tick + kPausedTicks;
            resumed = resumed || now;
            return static_cast<std::uint8_t>(s.buttons | (now ? kButtonResume : 0));
        };
        for (Side& s : sides) {
            s.digestTick = 360;
        }
        std::uint16_t port = 0;
        ASSERT_TRUE(openSides(ourVersions(), &port));
        ASSERT_TRUE(sessionJoin(&sides[1].session, "127.0.0.1", port, ourVersions()));
        ASSERT_TRUE(runSides(10000, bothDigested));
        for (const Side& s : sides) {
            ASSERT_EQ(s.changeCount, 2);
            EXPECT_EQ(s.changes[0].phase, Phase::kPause);
            EXPECT_EQ(s.changes[1].phase, Phase::kPlay);
            EXPECT_GE(s.changes[1].tick, s.changes[0].tick + kPausedTicks);
            EXPECT_FALSE(sessionOver(&s.session))
                << static_cast<int>(sessionReport(&s.session).why);
        }
        EXPECT_EQ(sides[0].changes[0].tick, sides[1].changes[0].tick) << "paused on one tick";
        EXPECT_EQ(sides[0].changes[1].tick, sides[1].changes[1].tick) << "resumed on one tick";
        EXPECT_EQ(sides[0].digestAt, sides[1].digestAt);
        closeSides();
    }
}

}  // namespace

// The host's session against a bare guest link sending one packet at a time:
// each is counted once, as taken when the session uses it, else as dropped
// for the one reason, whether the transport or the session refused it.
TEST(OnlineSession, EachPacketIsCountedOnceTakenOrDropped) {
    static OnlineSession host;
    ASSERT_TRUE(sessionHost(&host, 0, hostSetup(11), ourVersions()));
    NetLink guest;
    ASSERT_TRUE(netJoin(&guest, "127.0.0.1", sessionPort(&host), ourVersions()));
    Packet start{};
    const auto pump = [&](Millis limitMs, const std::function<bool()>& done) {
        const Millis until = clockNow() + limitMs;
        while (clockNow() < until && !done()) {
            sessionFrame(&host, 0, false);
            Packet p{};
            while (netService(&guest, &p) == NetEvent::kPacket) {
                if (p.kind == PacketKind::kStart) {
                    start = p;
                }
            }
            clockSleep(1);
        }
        return done();
    };
    ASSERT_TRUE(pump(2000, [&] { return start.kind == PacketKind::kStart; }));
    const std::uint32_t session = guest.session;

    struct Case {
        const char* what;
        Packet packet;      // sent as it is unless `bytes` is set
        const char* bytes;  // raw bytes instead
        Drop why;
    };
    Packet inputs{};
    inputs.kind = PacketKind::kInputs;
    inputs.inputs = Inputs{session, 0, 1, {0}, 0, 0, 0};
    Packet gap = inputs;
    gap.inputs = Inputs{session, 50, 1, {0}, 0, 50, 0};
    Packet stranger = inputs;
    stranger.inputs.session = session + 1;
    Packet offBeat{};
    offBeat.kind = PacketKind::kDigest;
    offBeat.digest = Digest{session, 7, 1};
    const Case cases[] = {
        {"inputs the session plays", inputs, nullptr, Drop::kNone},
        {"a second start", start, nullptr, Drop::kKind},
        {"inputs after a gap", gap, nullptr, Drop::kTick},
        {"a digest off the beat", offBeat, nullptr, Drop::kValue},
        {"another session's inputs", stranger, nullptr, Drop::kSession},
        {"bytes of no packet", Packet{}, "\xee\x01\x02", Drop::kKind},
        {"inputs cut short", Packet{}, "\x03\x01", Drop::kLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DropCounts before = host.link.drops;
        const auto total = [](const DropCounts& d) { return d.accepted + droppedTotal(d); };
        if (c.bytes != nullptr) {
            ENetPacket* raw =
                enet_packet_create(c.bytes, std::strlen(c.bytes), ENET_PACKET_FLAG_RELIABLE);
            ASSERT_EQ(enet_peer_send(guest.wire.peer, 0, raw), 0);
        } else {
            ASSERT_TRUE(netSend(&guest, c.packet));
        }
        ASSERT_TRUE(pump(1000, [&] { return total(host.link.drops) != total(before); }));
        pump(50, [] { return false; });  // anything counted a second time shows now
        const DropCounts& after = host.link.drops;
        EXPECT_EQ(total(after), total(before) + 1);
        EXPECT_EQ(after.accepted, before.accepted + (c.why == Drop::kNone ? 1 : 0));
        if (c.why != Drop::kNone) {
            const int k = static_cast<int>(c.why);
            EXPECT_EQ(after.dropped[k], before.dropped[k] + 1);
        }
    }
    EXPECT_FALSE(sessionOver(&host)) << static_cast<int>(sessionReport(&host).why);
    netClose(&guest);
    netClose(&host.link);
}
