// The link's side of a game in a page: the ring its WebSocket's messages
// wait in between two frames, the choice never to try the direct way towards
// a game the server reaches only itself, and two desktop games introduced as
// a page's game is (a `seen` port of 0) by a lobby of the test's own on
// 127.0.0.1, which must meet through the relay at once even though the
// host's own address would take them straight to each other.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/link.h"
#include "net/message_ring.h"
#include "net_support.h"

namespace {

std::vector<std::uint8_t> bytesOf(std::size_t size, std::uint8_t first) {
    std::vector<std::uint8_t> b(size);
    for (std::size_t k = 0; k < size; ++k) {
        b[k] = static_cast<std::uint8_t>(first + k);
    }
    return b;
}

TEST(PageRing, KeepsWholeBinaryMessagesInOrderAndDropsTheRestSayingWhy) {
    static MessageRing ring;
    ringClear(&ring);
    struct Case {
        const char* what;
        std::size_t size;
        bool text;
        RingDrop want;
    };
    const Case cases[] = {
        {"one byte", 1, false, RingDrop::kNone},
        {"the longest lobby message", kMessageMax, false, RingDrop::kNone},
        {"a byte longer", kMessageMax + 1, false, RingDrop::kLong},
        {"far longer", 70000, false, RingDrop::kLong},
        {"empty", 0, false, RingDrop::kEmpty},
        {"text", 5, true, RingDrop::kText},
        {"a relay message", 40, false, RingDrop::kNone},
    };
    std::vector<std::vector<std::uint8_t>> kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> b = bytesOf(c.size, static_cast<std::uint8_t>(c.size));
        EXPECT_EQ(ringPut(&ring, b.data(), b.size(), c.text), c.want);
        if (c.want == RingDrop::kNone) {
            kept.push_back(b);
        }
    }
    for (const std::vector<std::uint8_t>& want : kept) {
        const std::uint8_t* got = nullptr;
        std::size_t size = 0;
        ASSERT_TRUE(ringTake(&ring, &got, &size));
        ASSERT_EQ(size, want.size());
        EXPECT_EQ(std::memcmp(got, want.data(), size), 0);
    }
    const std::uint8_t* got = nullptr;
    std::size_t size = 0;
    EXPECT_FALSE(ringTake(&ring, &got, &size));
}

TEST(PageRing, AFullRingDropsTheNewestAndGoesOnRoundItsEnd) {
    static MessageRing ring;
    ringClear(&ring);
    // Three times round: each message's first byte names it.
    std::uint32_t put = 0;
    std::uint32_t taken = 0;
    for (int round = 0; round < 3; ++round) {
        while (true) {
            const std::uint8_t b[3] = {static_cast<std::uint8_t>(put), 7, 9};
            const RingDrop why = ringPut(&ring, b, sizeof b, false);
            if (why == RingDrop::kFull) {
                break;
            }
            ASSERT_EQ(why, RingDrop::kNone);
            ++put;
        }
        EXPECT_EQ(ring.count, kRingSlots);
        // Half taken, then room for as many again.
        for (std::uint32_t k = 0; k < kRingSlots / 2; ++k) {
            const std::uint8_t* got = nullptr;
            std::size_t size = 0;
            ASSERT_TRUE(ringTake(&ring, &got, &size));
            ASSERT_EQ(size, 3u);
            EXPECT_EQ(got[0], static_cast<std::uint8_t>(taken));
            ++taken;
        }
    }
    EXPECT_EQ(put, kRingSlots + 2 * (kRingSlots / 2));
}

// What the page's socket hands over between two frames, as its wire takes
// it: kept, then read at the next service; what is no lobby message is
// dropped and counted once, and the link goes on to the room's code.
TEST(PageLink, ArrivalsThatAreNoLobbyMessageAreCountedAndTheRestTaken) {
    static NetLink link;
    static MessageRing ring;
    linkOpen(&link, "127.0.0.1", kLobbyPort, ourVersions());
    link.hosting = true;
    link.meeting.atServer = true;
    link.state = LinkState::kMeeting;
    ringClear(&ring);
    std::uint8_t opened[kMessageMax];
    Message m{};
    m.kind = MessageKind::kOpened;
    std::memcpy(m.code, "K7Q2XD", kCodeLength);
    const std::size_t openedSize = writeMessage(m, opened);
    ASSERT_GT(openedSize, 0u);
    const std::vector<std::uint8_t> huge(kMessageMax + 1, 7);
    const std::uint8_t noKind[] = {0xee, 1, 2};
    const std::uint8_t cutShort[] = {static_cast<std::uint8_t>(MessageKind::kPeer), 1, 2, 3};
    struct Case {
        const char* what;
        const std::uint8_t* bytes;
        std::size_t size;
        bool text;
        Drop counted;  // kNone: taken
    };
    const Case cases[] = {
        {"a text message", opened, openedSize, true, Drop::kKind},
        {"a message longer than any", huge.data(), huge.size(), false, Drop::kLength},
        {"empty", opened, 0, false, Drop::kLength},
        {"no such message", noKind, sizeof noKind, false, Drop::kKind},
        {"a message cut short", cutShort, sizeof cutShort, false, Drop::kLength},
        {"the room's code", opened, openedSize, false, Drop::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DropCounts before = link.drops;
        linkKeepArrival(&link, &ring, c.bytes, c.size, c.text);
        Packet p;
        EXPECT_EQ(linkTakeArrivals(&link, &ring, &p), NetEvent::kNone);
        EXPECT_EQ(ring.count, 0u);
        const int why = static_cast<int>(c.counted);
        EXPECT_EQ(droppedTotal(link.drops), droppedTotal(before) + (c.counted != Drop::kNone));
        if (c.counted != Drop::kNone) {
            EXPECT_EQ(link.drops.dropped[why], before.dropped[why] + 1);
        }
    }
    EXPECT_STREQ(netRoomCode(&link), "K7Q2XD");
    EXPECT_EQ(link.state, LinkState::kMeeting);
    netClose(&link);
}

TEST(PageLink, ADirectAttemptOnlyWhereBothSidesCanMakeIt) {
    const Endpoint somewhere{0x0100007f, 40000};
    struct Case {
        const char* what;
        std::uint16_t seenPort;
        bool relayOnly;
        bool wireGoesDirect;
        bool want;
    };
    const Case cases[] = {
        {"two desktop games", 40000, false, true, true},
        {"told to take the relay", 40000, true, true, false},
        {"towards a page's game", 0, false, true, false},
        {"from a page", 40000, false, false, false},
        {"a page towards a page", 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PeerAddresses other{Endpoint{somewhere.host, c.seenPort}, somewhere, somewhere};
        EXPECT_EQ(directWorthTrying(other, c.relayOnly, c.wireGoesDirect), c.want);
    }
}

// A lobby of the test's own: one room, whose two games it introduces as the
// server introduces a game on a WebSocket (a `seen` port of 0), the host's
// own address as it gave it in kOpen; then it relays between them, on the
// channel and with the delivery each relay message came with.
struct PageLobby {
    ENetHost* host = nullptr;
    ENetPeer* games[2] = {nullptr, nullptr};  // [0] the host, [1] the guest
    Endpoint local[2] = {};
    Millis introducedAt = 0;
    Millis firstRelayFrom[2] = {0, 0};
    int relayed = 0;
    int direct = 0;
};

std::uint16_t lobbyPort(const PageLobby& lobby) {
    ENetAddress at{};
    enet_socket_get_address(lobby.host->socket, &at);
    return at.port;
}

void sendTo(ENetPeer* peer, const Message& m, enet_uint8 channel, enet_uint32 flags) {
    std::uint8_t bytes[kMessageMax];
    const std::size_t size = writeMessage(m, bytes);
    ASSERT_GT(size, 0u);
    enet_peer_send(peer, channel, enet_packet_create(bytes, size, flags));
}

void introduce(PageLobby* lobby) {
    const enet_uint32 loopback = 0x0100007f;  // 127.0.0.1 in network order
    for (int k = 0; k < 2; ++k) {
        Message m{};
        m.kind = MessageKind::kPeer;
        m.peer.seen = Endpoint{loopback, 0};
        m.peer.local = lobby->local[1 - k];
        m.peer.yours = Endpoint{loopback, 0};
        sendTo(lobby->games[k], m, 0, ENET_PACKET_FLAG_RELIABLE);
    }
    lobby->introducedAt = clockNow();
}

void takeMessage(PageLobby* lobby, const ENetEvent& e) {
    Message m;
    if (readMessage(e.packet->data, e.packet->dataLength, &m) != Malformed::kNone) {
        return;
    }
    const int from = e.peer == lobby->games[1] ? 1 : 0;
    if (m.kind == MessageKind::kOpen) {
        lobby->games[0] = e.peer;
        lobby->local[0] = m.open.local;
        Message opened{};
        opened.kind = MessageKind::kOpened;
        std::memcpy(opened.code, "PAGE42", kCodeLength);
        sendTo(e.peer, opened, 0, ENET_PACKET_FLAG_RELIABLE);
    } else if (m.kind == MessageKind::kJoin && lobby->games[0] != nullptr) {
        lobby->games[1] = e.peer;
        lobby->local[1] = m.join.local;
        introduce(lobby);
    } else if (m.kind == MessageKind::kRelay && lobby->games[1 - from] != nullptr) {
        if (lobby->firstRelayFrom[from] == 0) {
            lobby->firstRelayFrom[from] = clockNow();
        }
        ++lobby->relayed;
        m.kind = MessageKind::kRelayed;
        sendTo(lobby->games[1 - from], m, e.channelID, e.packet->flags);
    } else if (m.kind == MessageKind::kDirect) {
        ++lobby->direct;
    }
}

void lobbyPass(PageLobby* lobby) {
    ENetEvent e;
    while (enet_host_service(lobby->host, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            takeMessage(lobby, e);
            enet_packet_destroy(e.packet);
        }
    }
}

template <typename Done>
bool pumpWithLobby(Pair* pair, PageLobby* lobby, Millis limitMs, Done done) {
    return pumpUntil(pair, limitMs, [&](const Pair& p) {
        lobbyPass(lobby);
        return done(p);
    });
}

TEST(PageLink, GamesIntroducedAsAPageIsMeetThroughTheRelayAtOnce) {
    ASSERT_EQ(enet_initialize(), 0);
    PageLobby lobby;
    ENetAddress at{0, 0};
    ASSERT_EQ(enet_address_set_host_ip(&at, "127.0.0.1"), 0);
    lobby.host = enet_host_create(&at, 4, 2, 0, 0);
    ASSERT_NE(lobby.host, nullptr);
    MeetingPlace place{};
    std::snprintf(place.server, sizeof place.server, "127.0.0.1");
    place.serverPort = lobbyPort(lobby);
    Pair pair{};
    ASSERT_TRUE(netHostAt(&pair.host, place, 0, ourVersions()));
    ASSERT_TRUE(pumpWithLobby(&pair, &lobby, 2000,
                              [](const Pair& p) { return netRoomCode(&p.host)[0] != '\0'; }));
    std::memcpy(place.code, netRoomCode(&pair.host), kCodeLength);
    ASSERT_TRUE(netJoinAt(&pair.guest, place, ourVersions()));
    ASSERT_TRUE(pumpWithLobby(&pair, &lobby, 3000, bothReady));

    // The host gave its own address and port, which would take the guest
    // straight to it: the guest never tried, and said hello through the
    // server long before a direct attempt would have given up.
    EXPECT_NE(lobby.local[0].port, 0u);
    EXPECT_EQ(pair.guest.way, Way::kRelayed);
    EXPECT_EQ(pair.host.way, Way::kRelayed);
    EXPECT_EQ(pair.host.wire.peer, nullptr);
    EXPECT_EQ(pair.host.refused, 0u);
    EXPECT_EQ(lobby.direct, 0);
    ASSERT_NE(lobby.firstRelayFrom[1], 0);
    EXPECT_LT(lobby.firstRelayFrom[1] - lobby.introducedAt, kDirectWait);
    EXPECT_EQ(pair.host.session, pair.guest.session);

    // Packets go on through the relay, and the guest's leaving reaches the host.
    Packet inputs{};
    inputs.kind = PacketKind::kInputs;
    inputs.inputs = Inputs{pair.host.session, 0, 1, {9}, 0, 0, 0};
    ASSERT_TRUE(netSend(&pair.host, inputs));
    ASSERT_TRUE(
        pumpWithLobby(&pair, &lobby, 2000, [](const Pair& p) { return !p.got[1].empty(); }));
    EXPECT_EQ(pair.got[1][0].kind, PacketKind::kInputs);
    EXPECT_EQ(pair.got[1][0].inputs.buttons[0], 9);
    netBeginLeave(&pair.guest, EndReason::kLeft, 300);
    ASSERT_TRUE(pumpWithLobby(&pair, &lobby, 2000,
                              [](const Pair& p) { return p.host.state == LinkState::kEnded; }));
    EXPECT_EQ(pair.host.report.why, LinkEnd::kTheyLeft);
    EXPECT_GT(lobby.relayed, 3);
    closePair(&pair);
    enet_host_destroy(lobby.host);
}

}  // namespace
