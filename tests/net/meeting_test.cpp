// Two games meet at the real lobby server on 127.0.0.1, each an OnlineSession
// as the match screen drives it (session_pair.h): by the room's code as a
// player types it, straight to each other or through the server's relay;
// each refusal reaches the player as its own line within a second, and a
// code without a server, or a server that never answers, says so.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>

#include "net_support.h"
#include "real_match.h"
#include "running_server.h"
#include "session_pair.h"
#include "sim/digest.h"

namespace {

constexpr Millis kRefusalWithin = 1000;

MeetingPlace placeOf(const RunningServer& server, const char* code, bool relayOnly) {
    return loopbackPlace(serverPort(server.server), code, relayOnly);
}

// The host opens its room; its code, as a player reads it off the screen.
std::string openRoom(const RunningServer& server, bool relayOnly, const Versions& v) {
    if (!sessionHostAt(&sides[0].session, placeOf(server, "", relayOnly), 0, hostSetup(11), v)) {
        return "";
    }
    const bool opened =
        runSides(2000, [] { return sessionRoomCode(&sides[0].session)[0] != '\0'; });
    return opened ? sessionRoomCode(&sides[0].session) : "";
}

std::string lowerCase(std::string code) {
    for (char& c : code) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
}

// Both sides play the host's match the same way, and the guest's leaving
// ends the host within a second.
void playAndLeave(Way way) {
    ASSERT_TRUE(runSides(5000, bothDigested));
    for (const Side& s : sides) {
        EXPECT_EQ(sessionWay(&s.session), way);
        EXPECT_EQ(s.session.rollback.sync.desyncTick, kNoTick);
        // Both keep their place at the server, the host to hand its match on
        // to those who watch.
        EXPECT_NE(s.session.link.wire.lobby, nullptr);
    }
    EXPECT_EQ(sides[0].digestAt, sides[1].digestAt);
    sessionLeave(&sides[1].session);
    const Millis left = clockNow();
    ASSERT_TRUE(runSides(2000, [] { return sessionOver(&sides[0].session); }));
    EXPECT_LT(clockNow() - left, 1000);
    EXPECT_EQ(sessionReport(&sides[0].session).why, LinkEnd::kTheyLeft);
}

TEST(Meeting, TwoGamesMeetByTheCodeAsTypedAndGoStraight) {
    RunningServer server;
    ASSERT_TRUE(server.start(defaultLimits()));
    startSides(kButtonRight, kButtonLeft);
    const std::string code = openRoom(server, false, ourVersions());
    ASSERT_EQ(code.size(), static_cast<std::size_t>(kCodeLength));
    ASSERT_TRUE(sessionJoinAt(&sides[1].session, placeOf(server, lowerCase(code).c_str(), false),
                              ourVersions()));
    playAndLeave(Way::kDirect);
    closeSides();
    server.halt();
    EXPECT_EQ(server.server.lobby.counts.relayedPackets, 0u);
    EXPECT_EQ(server.server.lobby.counts.roomsDirect, 1u);
    EXPECT_EQ(lobbyLiveRooms(server.server.lobby), 0);
    const std::string log = server.logText();
    EXPECT_NE(log.find("room " + code + " joined"), std::string::npos);
    EXPECT_NE(log.find("room " + code + " direct"), std::string::npos) << log;
}

TEST(Meeting, ThroughTheRelayBothPlayTheSameMatchAndTheEndReachesTheOther) {
    RunningServer server;
    ASSERT_TRUE(server.start(defaultLimits()));
    startSides(kButtonRight, kButtonLeft);
    const std::string code = openRoom(server, true, ourVersions());
    ASSERT_FALSE(code.empty());
    ASSERT_TRUE(
        sessionJoinAt(&sides[1].session, placeOf(server, code.c_str(), true), ourVersions()));
    playAndLeave(Way::kRelayed);
    closeSides();
    server.halt();
    // Every input, digest and report went through the server, a few hundred.
    EXPECT_GT(server.server.lobby.counts.relayedPackets, 200u);
    EXPECT_EQ(server.server.lobby.counts.roomsRelayed, 1u);
    EXPECT_EQ(server.server.lobby.counts.roomsDirect, 0u);
}

// Passes a millisecond apart with no tick due, on both sides: a screen that
// draws far more often than it plays.
void passWithoutTicks(Millis ms) {
    const Millis until = clockNow() + ms;
    while (clockNow() < until) {
        for (Side& s : sides) {
            sessionFrame(&s.session, 0, false);
        }
        clockSleep(1);
    }
}

// However often the screens pass, the games keep within the server's rate:
// it drops none of their packets, so the leave report that follows reaches
// the other side and both replays end on its tick, whichever way the games
// go and whoever leaves.
TEST(Meeting, AScreenPassingFasterThanItPlaysLosesNoLeaveReport) {
    struct Case {
        const char* what;
        bool relayOnly;
        bool leaves[2];  // host, guest
    };
    const Case cases[] = {
        {"relayed, the guest leaves", true, {false, true}},
        {"relayed, the host leaves", true, {true, false}},
        {"relayed, both leave at once", true, {true, true}},
        {"direct, the guest leaves", false, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunningServer server;
        ASSERT_TRUE(server.start(defaultLimits()));
        startSides(kButtonRight, kButtonLeft);
        const std::string code = openRoom(server, c.relayOnly, ourVersions());
        ASSERT_FALSE(code.empty());
        ASSERT_TRUE(sessionJoinAt(&sides[1].session, placeOf(server, code.c_str(), c.relayOnly),
                                  ourVersions()));
        ASSERT_TRUE(runSides(5000, bothDigested));
        passWithoutTicks(300);  // more passes than a second's worth of the server's rate
        for (int k = 0; k < 2; ++k) {
            if (c.leaves[k]) {
                leaveAsTheScreenDoes(&sides[k]);
            }
        }
        ASSERT_TRUE(runSides(5000, bothOver));
        const OnlineSession* host = &sides[0].session;
        const OnlineSession* guest = &sides[1].session;
        EXPECT_NE(host->leaveTick, kNoTick);
        EXPECT_EQ(host->leaveTick, guest->leaveTick);
        EXPECT_GT(host->settledTicks, kDigestAtTick);
        EXPECT_EQ(host->settledTicks, guest->settledTicks);
        EXPECT_EQ(matchDigest(&host->settled), matchDigest(&guest->settled));
        for (int k = 0; k < 2; ++k) {
            if (!c.leaves[k]) {
                EXPECT_EQ(sessionReport(&sides[k].session).why, LinkEnd::kTheyLeft);
            }
        }
        closeSides();
        server.halt();
        EXPECT_EQ(server.server.lobby.counts.overRate, 0u);
    }
}

TEST(Meeting, EachRefusalReachesThePlayerAsItsOwnReasonWithinASecond) {
    RunningServer server;
    ASSERT_TRUE(server.start(defaultLimits()));
    startSides(0, 0);
    // Through the relay, so the room stays at the server once its guest is in.
    const std::string code = openRoom(server, true, ourVersions());
    ASSERT_FALSE(code.empty());
    std::string wrong = code;
    wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string code;
        Versions version;
        Refusal why;
    };
    const Case cases[] = {
        {"a wrong code", wrong, ourVersions(), Refusal::kNoSuchRoom},
        {"another version", code, makeVersions(9, "0.9"), Refusal::kVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnlineSession* guest = &sides[1].session;
        ASSERT_TRUE(sessionJoinAt(guest, placeOf(server, c.code.c_str(), false), c.version));
        const Millis asked = clockNow();
        ASSERT_TRUE(runSides(2000, [] { return sessionOver(&sides[1].session); }));
        EXPECT_LT(clockNow() - asked, kRefusalWithin);
        EXPECT_EQ(sessionReport(guest).why, LinkEnd::kServerRefused);
        EXPECT_EQ(sessionReport(guest).refusal, c.why);
        sessionLeave(guest);
    }
    // The room still waits for its guest; once one is in, a second is turned away.
    OnlineSession* guest = &sides[1].session;
    ASSERT_TRUE(sessionJoinAt(guest, placeOf(server, code.c_str(), true), ourVersions()));
    ASSERT_TRUE(runSides(3000, [] { return sessionStarted(&sides[1].session); }));
    static OnlineSession late;
    ASSERT_TRUE(sessionJoinAt(&late, placeOf(server, code.c_str(), false), ourVersions()));
    const Millis until = clockNow() + 2000;
    while (!sessionOver(&late) && clockNow() < until) {
        sessionFrame(&late, 0, false);
        clockSleep(1);
    }
    EXPECT_EQ(sessionReport(&late).refusal, Refusal::kRoomTaken);
    sessionLeave(&late);
    closeSides();
}

TEST(Meeting, ACodeWithoutAServerAServerThatNeverAnswersOrATakenPortSaysSo) {
    static OnlineSession s;
    MeetingPlace none{};
    std::memcpy(none.code, "7KX2QD", kCodeLength);
    EXPECT_FALSE(sessionJoinAt(&s, none, ourVersions()));
    EXPECT_EQ(sessionReport(&s).why, LinkEnd::kNoServerSet);
    // A port held by a socket that never answers: the player hears so once
    // the link's patience is out, never an endless wait.
    const int mute = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(mute, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    ASSERT_EQ(bind(mute, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(getsockname(mute, reinterpret_cast<sockaddr*>(&at), &size), 0);
    MeetingPlace silent = none;
    std::snprintf(silent.server, sizeof silent.server, "127.0.0.1");
    silent.serverPort = ntohs(at.sin_port);
    ASSERT_TRUE(sessionJoinAt(&s, silent, ourVersions()));
    const Millis asked = clockNow();
    while (!sessionOver(&s) && clockNow() - asked < kEndedAfter + 2000) {
        sessionFrame(&s, 0, false);
        clockSleep(5);
    }
    EXPECT_EQ(sessionReport(&s).why, LinkEnd::kNoServer);
    EXPECT_LE(clockNow() - asked, kEndedAfter + 1000);
    sessionLeave(&s);
    // Hosting on a port that is taken names that port, not the server's.
    const std::uint16_t taken = ntohs(at.sin_port);
    silent.serverPort = static_cast<std::uint16_t>(taken + 1);
    EXPECT_FALSE(sessionHostAt(&s, silent, taken, hostSetup(11), ourVersions()));
    EXPECT_EQ(sessionReport(&s).why, LinkEnd::kPortClosed);
    EXPECT_EQ(sessionReport(&s).port, taken);
    close(mute);
}

}  // namespace
