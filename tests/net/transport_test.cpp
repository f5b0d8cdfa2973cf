// The ENet link on 127.0.0.1: the handshake, a version mismatch, a second
// guest turned away, and the end of a match reaching the other side. Each
// test runs both games in this thread, a millisecond at a time, and stops
// after a few seconds at most whatever happens.

#include "net/transport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "late_answer.h"
#include "net_support.h"
#include "platform/lookup.h"

namespace {

TEST(Transport, HandshakeAgreesOnASessionAndCarriesTheStartAndInputs) {
    Pair pair;
    ASSERT_TRUE(openPair(&pair, ourVersions(), ourVersions()));
    const Millis begun = clockNow();
    ASSERT_TRUE(pumpUntil(&pair, 2000, [](const Pair& p) { return bothReady(p); }));
    EXPECT_LT(clockNow() - begun, 1000);
    EXPECT_NE(pair.host.session, 0u);
    EXPECT_EQ(pair.host.session, pair.guest.session);
    EXPECT_GE(pair.host.roundTrip, 0);
    EXPECT_LT(pair.guest.roundTrip, 1000);

    Packet start{};
    start.kind = PacketKind::kStart;
    start.start.session = pair.host.session;
    start.start.seed = 99;
    start.start.inputDelay = 1;
    ASSERT_TRUE(netSend(&pair.host, start));
    Packet inputs{};
    inputs.kind = PacketKind::kInputs;
    inputs.inputs = Inputs{pair.guest.session, 0, 2, {5, 6}, 0, 1, 0};
    ASSERT_TRUE(netSend(&pair.guest, inputs));
    ASSERT_TRUE(pumpUntil(&pair, 2000,
                          [](const Pair& p) { return p.got[1].size() == 1 && !p.got[0].empty(); }));
    EXPECT_EQ(pair.got[1][0].kind, PacketKind::kStart);
    EXPECT_EQ(pair.got[1][0].start.seed, 99u);
    EXPECT_EQ(pair.got[0][0].kind, PacketKind::kInputs);
    EXPECT_EQ(pair.got[0][0].inputs.buttons[1], 6);

    // Leaving ends the other side, which says so.
    netLeave(&pair.guest, EndReason::kLeft, 200);
    ASSERT_TRUE(
        pumpUntil(&pair, 1000, [](const Pair& p) { return p.host.state == LinkState::kEnded; }));
    EXPECT_EQ(pair.host.report.why, LinkEnd::kTheyLeft);
    closePair(&pair);
}

TEST(Transport, OtherVersionsEndBothSidesWithinASecondAndNeverStart) {
    struct Case {
        const char* what;
        Versions guest;
    };
    Versions protocol = ourVersions();
    protocol.protocol = kProtocolVersion + 1;
    const Case cases[] = {
        {"rules", makeVersions(ourVersions().rules + 1, ourVersions().game)},
        {"game", makeVersions(ourVersions().rules, "0.9.0")},
        {"protocol", protocol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair;
        ASSERT_TRUE(openPair(&pair, ourVersions(), c.guest));
        const Millis begun = clockNow();
        ASSERT_TRUE(pumpUntil(&pair, 2000, [](const Pair& p) {
            return p.host.state == LinkState::kEnded && p.guest.state == LinkState::kEnded;
        }));
        EXPECT_LT(clockNow() - begun, 1000);
        EXPECT_EQ(pair.readyEvents, 0);
        // Each side names both versions: the guest's from the refusal.
        for (const NetLink* link : {&pair.host, &pair.guest}) {
            EXPECT_EQ(link->report.why, LinkEnd::kVersions);
            const bool hosting = link == &pair.host;
            EXPECT_TRUE(sameVersions(link->report.ours, hosting ? ourVersions() : c.guest));
            EXPECT_TRUE(sameVersions(link->report.theirs, hosting ? c.guest : ourVersions()));
        }
        EXPECT_EQ(pair.host.drops.dropped[static_cast<int>(Drop::kVersion)], 1u);
        closePair(&pair);
    }
}

TEST(Transport, ASecondGuestIsRefusedAndTheFirstPlaysOn) {
    Pair pair;
    ASSERT_TRUE(openPair(&pair, ourVersions(), ourVersions()));
    ASSERT_TRUE(pumpUntil(&pair, 2000, [](const Pair& p) { return bothReady(p); }));
    NetLink third;
    ASSERT_TRUE(netJoin(&third, "127.0.0.1", netPort(&pair.host), ourVersions()));
    pair.extra = &third;
    ASSERT_TRUE(
        pumpUntil(&pair, 2000, [](const Pair& p) { return p.extra->state == LinkState::kEnded; }));
    EXPECT_EQ(third.report.why, LinkEnd::kBusy);
    EXPECT_EQ(pair.host.refused, 1u);
    EXPECT_EQ(pair.host.state, LinkState::kReady);
    Packet inputs{};
    inputs.kind = PacketKind::kInputs;
    inputs.inputs = Inputs{pair.host.session, 0, 1, {9}, 0, 0, 0};
    ASSERT_TRUE(netSend(&pair.host, inputs));
    ASSERT_TRUE(pumpUntil(&pair, 1000, [](const Pair& p) { return !p.got[1].empty(); }));
    netClose(&third);
    closePair(&pair);
}

// A host joined by its name, the name answered late: netJoin returns at
// once, nothing reaches the host while the name is looked up, and the guest
// connects once the address comes, or ends saying the name is unknown when
// it has none.
TEST(Transport, AHostsNameAnsweredLateIsJoinedOnceItComes) {
    struct Case {
        const char* what;
        const char* name;
        bool plays;
    };
    const Case cases[] = {{"a name with an address", kLateName, true},
                          {"a name without one", "nulle-part", false}};
    useResolver(answerLate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair;
        ASSERT_TRUE(hostPair(&pair, ourVersions()));
        ASSERT_TRUE(netJoin(&pair.guest, c.name, netPort(&pair.host), ourVersions()));
        EXPECT_FALSE(pumpUntil(&pair, 200, [](const Pair& p) {
            return p.host.state != LinkState::kListening || p.guest.state != LinkState::kConnecting;
        })) << "the guest went on before its host's address came";
        answerGiven();
        if (c.plays) {
            EXPECT_TRUE(pumpUntil(&pair, 2000, [](const Pair& p) { return bothReady(p); }));
        } else {
            EXPECT_TRUE(pumpUntil(
                &pair, 1000, [](const Pair& p) { return p.guest.state == LinkState::kEnded; }));
            EXPECT_EQ(pair.guest.report.why, LinkEnd::kUnknownHost);
            EXPECT_STREQ(pair.guest.report.address, c.name);
        }
        closePair(&pair);
    }
    useResolver(nullptr);
}

}  // namespace
