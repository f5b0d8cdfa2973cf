// The lobby's rules on a virtual clock: codes and how they are read, one
// guest per room, expiry, a player leaving, every limit and the lockout
// after wrong codes. No socket: games are slots and addresses are numbers.

#include "server/lobby.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr Millis kStart = 1000000;

// A random source that hands out scripted bytes, then fails.
struct Script {
    std::vector<std::uint8_t> bytes;
    std::size_t next;
};

bool scriptFill(void* context, std::uint8_t* out, std::size_t size) {
    auto* s = static_cast<Script*>(context);
    if (s->bytes.size() - s->next < size) {
        return false;
    }
    std::memcpy(out, s->bytes.data() + s->next, size);
    s->next += size;
    return true;
}

Endpoint from(std::uint32_t host) {
    return Endpoint{host, 5000};
}

OpenRoom openWith(const char* game) {
    return OpenRoom{kLobbyProtocol, makeGameVersion(1, game), Endpoint{0x0a0a0a0a, 27960}};
}

JoinRoom joinWith(const std::string& code, const char* game = "1.1.0") {
    JoinRoom j{kLobbyProtocol, makeGameVersion(1, game), {}, Endpoint{0x0b0b0b0b, 27960}};
    std::memcpy(j.code, code.data(), kCodeLength);
    return j;
}

std::string codeOf(const Lobby& lobby, int room) {
    return std::string(lobby.rooms[room].code, kCodeLength);
}

struct LobbyTest : ::testing::Test {
    Lobby lobby;
    Script script;

    void start(LobbyLimits limits = defaultLimits(), int slots = 16) {
        lobbyInit(&lobby, limits, slots, RandomSource{scriptFill, &script});
    }
    void scriptBytes(std::vector<std::uint8_t> bytes) { script = Script{std::move(bytes), 0}; }
    // Connects a game from `host` at kStart.
    void connect(int slot, std::uint32_t host = 1) {
        ASSERT_EQ(lobbyConnect(&lobby, slot, from(host), kStart), Refusal::kNone);
    }
    int open(int slot, Millis now = kStart) {
        int room = -1;
        EXPECT_EQ(lobbyOpen(&lobby, slot, openWith("1.1.0"), now, &room), Refusal::kNone);
        return room;
    }
    Refusal join(int slot, const std::string& code, Millis now = kStart,
                 const char* game = "1.1.0") {
        int room = -1;
        return lobbyJoin(&lobby, slot, joinWith(code, game), now, &room);
    }
};

TEST(RoomCode, DrawsFiveBitsOfEachByteIntoTheAlphabet) {
    Script s{{0, 9, 10, 31, 32 + 17, 255}, 0};
    char code[kCodeLength];
    ASSERT_TRUE(drawRoomCode(RandomSource{scriptFill, &s}, code));
    EXPECT_EQ(std::string(code, kCodeLength), "09AZHZ");
    EXPECT_FALSE(drawRoomCode(RandomSource{scriptFill, &s}, code));  // the source is dry
}

TEST(RoomCode, ReadsTypedCodesForgivingly) {
    struct Case {
        const char* typed;
        const char* read;  // null: refused
    };
    const Case cases[] = {
        {"7KX2QD", "7KX2QD"}, {"7kx2qd", "7KX2QD"}, {"iIlL10", "111110"}, {"oO0abc", "000ABC"},
        {"7KX2QU", nullptr},  {"7KX 2Q", nullptr},  {"7KX-2Q", nullptr},  {"ZZZZZ~", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        char code[kCodeLength];
        const bool read = readRoomCode(c.typed, code);
        ASSERT_EQ(read, c.read != nullptr);
        if (read) {
            EXPECT_EQ(std::string(code, kCodeLength), c.read);
        }
    }
}

// What a player types into "rejoindre" is a code or an address, never both.
TEST(RoomCode, ACodeIsNeverMistakenForAnAddressNorAnAddressForACode) {
    struct Case {
        const char* typed;
        bool code;
    };
    const Case cases[] = {
        {"7KX2QD", true},     {"7kx2qd", true},  {"salon1", true},   {"salon1:27960", false},
        {"10.0.0.2", false},  {"7KX2Q", false},  {"7KX2QDA", false}, {"7KX2Q.", false},
        {"localhost", false}, {"aula-3", false}, {"::1", false},     {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(isRoomCode(c.typed), c.code);
    }
}

TEST(RoomCode, TheSystemSourceDrawsCodesThatDoNotRepeatOrFollowEachOther) {
    std::set<std::string> codes;
    std::string previous;
    int neighbours = 0;
    for (int k = 0; k < 200; ++k) {
        char code[kCodeLength];
        ASSERT_TRUE(drawRoomCode(systemRandom(), code));
        const std::string text(code, kCodeLength);
        char again[kCodeLength];
        ASSERT_TRUE(readRoomCode(code, again));
        EXPECT_EQ(std::string(again, kCodeLength), text);
        neighbours += !previous.empty() && text.compare(0, 5, previous, 0, 5) == 0;
        previous = text;
        codes.insert(text);
    }
    EXPECT_EQ(codes.size(), 200u);
    EXPECT_LT(neighbours, 3);  // a counter would share its first five characters every time
}

TEST_F(LobbyTest, AGuestJoinsByTheCodeAsTypedAndBothRelayToEachOther) {
    start();
    scriptBytes({7, 20, 29, 2, 23, 13});
    connect(0);
    connect(1, 2);
    const int room = open(0);
    ASSERT_GE(room, 0);
    EXPECT_EQ(codeOf(lobby, room), "7MX2QD");
    EXPECT_EQ(lobbyRelayTarget(lobby, 0), -1);  // nobody to relay to yet
    EXPECT_EQ(join(1, "7mx2qd"), Refusal::kNone);
    EXPECT_EQ(lobbyRelayTarget(lobby, 0), 1);
    EXPECT_EQ(lobbyRelayTarget(lobby, 1), 0);
    EXPECT_EQ(lobby.games[1].local.host, 0x0b0b0b0bu);
    EXPECT_EQ(lobby.counts.opened, 1u);
    EXPECT_EQ(lobby.counts.joined, 1u);
}

// How a match goes is counted once per room, and a room opened in a closed
// one's place starts unknown again.
TEST_F(LobbyTest, OnlyAFullRoomsHostSaysDirectAndEachRoomCountsEachWayOnce) {
    start();
    scriptBytes({1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2});
    for (int slot = 0; slot < 3; ++slot) {
        connect(slot, static_cast<std::uint32_t>(30 + slot));
    }
    const int room = open(0);
    bool first = false;
    EXPECT_EQ(lobbyDirect(&lobby, 0, &first), -1);  // no guest yet
    ASSERT_EQ(join(1, "111111"), Refusal::kNone);
    EXPECT_EQ(lobbyDirect(&lobby, 1, &first), -1);  // the guest
    EXPECT_EQ(lobbyDirect(&lobby, 2, &first), -1);  // outside any room
    EXPECT_EQ(lobby.counts.unexpected, 3u);
    for (const bool once : {true, false}) {
        EXPECT_EQ(lobbyDirect(&lobby, 0, &first), room);
        EXPECT_EQ(first, once);
    }
    EXPECT_TRUE(lobbyRelayedOnce(&lobby, 0));
    EXPECT_FALSE(lobbyRelayedOnce(&lobby, 1));
    EXPECT_FALSE(lobbyRelayedOnce(&lobby, 0));

    Closing why{};
    lobbyLeave(&lobby, 1, &why);
    ASSERT_EQ(open(0), room);
    ASSERT_EQ(join(2, "222222"), Refusal::kNone);
    EXPECT_TRUE(lobbyRelayedOnce(&lobby, 2));
    EXPECT_EQ(lobbyDirect(&lobby, 0, &first), room);
    EXPECT_TRUE(first);
    EXPECT_EQ(lobby.counts.roomsDirect, 2u);
    EXPECT_EQ(lobby.counts.roomsRelayed, 2u);
    EXPECT_EQ(lobby.counts.relayedPackets, 4u);
    EXPECT_EQ(lobby.counts.unexpected, 3u);
}

TEST_F(LobbyTest, RefusesASecondGuestAnotherVersionAndASecondRoom) {
    start();
    scriptBytes({1, 2, 3, 4, 5, 6});
    for (int slot = 0; slot < 4; ++slot) {
        connect(slot, static_cast<std::uint32_t>(10 + slot));
    }
    open(0);
    EXPECT_EQ(join(1, "123456", kStart, "1.0.9"), Refusal::kVersion);
    JoinRoom otherLobby = joinWith("123456");
    otherLobby.protocol = kLobbyProtocol + 1;
    int room = -1;
    EXPECT_EQ(lobbyJoin(&lobby, 1, otherLobby, kStart, &room), Refusal::kVersion);
    EXPECT_EQ(join(1, "123456"), Refusal::kNone);
    EXPECT_EQ(join(2, "123456"), Refusal::kRoomTaken);
    EXPECT_EQ(join(1, "123456"), Refusal::kAlreadyIn);
    EXPECT_EQ(lobbyOpen(&lobby, 0, openWith("1.1.0"), kStart, &room), Refusal::kAlreadyIn);
    EXPECT_EQ(lobbyRelayTarget(lobby, 2), -1);
    EXPECT_EQ(lobby.counts.refused[static_cast<int>(Refusal::kRoomTaken)], 1u);
    EXPECT_EQ(lobby.counts.refused[static_cast<int>(Refusal::kVersion)], 2u);
}

TEST_F(LobbyTest, ACodeIsNeverTheCodeOfAnotherLiveRoom) {
    start();
    // The second draw repeats the first room's code, the third does not.
    scriptBytes({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2});
    connect(0);
    connect(1);
    connect(2);
    EXPECT_EQ(codeOf(lobby, open(0)), "111111");
    EXPECT_EQ(codeOf(lobby, open(1)), "222222");
    // A source that only repeats, or fails, opens nothing.
    scriptBytes(std::vector<std::uint8_t>(kCodeLength * kCodeDraws, 1));
    int room = -1;
    EXPECT_EQ(lobbyOpen(&lobby, 2, openWith("1.1.0"), kStart, &room), Refusal::kServerFull);
    EXPECT_EQ(lobbyOpen(&lobby, 2, openWith("1.1.0"), kStart, &room), Refusal::kServerFull);
    EXPECT_EQ(lobbyLiveRooms(lobby), 2);
}

TEST_F(LobbyTest, AWaitingRoomExpiresAfterTenMinutesAndAFullOneDoesNot) {
    start();
    scriptBytes({1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2});
    for (int slot = 0; slot < 3; ++slot) {
        connect(slot);
    }
    const int waiting = open(0);
    const int full = open(1);
    ASSERT_EQ(join(2, "222222"), Refusal::kNone);
    EXPECT_EQ(lobbyExpired(lobby, kStart + kRoomWait - 1), -1);
    ASSERT_EQ(lobbyExpired(lobby, kStart + kRoomWait), waiting);
    lobbyClose(&lobby, waiting, Closing::kExpired);
    EXPECT_EQ(lobbyExpired(lobby, kStart + 10 * kRoomWait), -1);
    EXPECT_TRUE(lobby.rooms[full].live);
    // The host stays connected, outside any room, and may open another.
    EXPECT_EQ(lobby.games[0].room, -1);
    scriptBytes({3, 3, 3, 3, 3, 3});
    EXPECT_EQ(codeOf(lobby, open(0, kStart + kRoomWait)), "333333");
    EXPECT_EQ(lobby.counts.closed[static_cast<int>(Closing::kExpired)], 1u);
}

TEST_F(LobbyTest, ARoomClosesWithEitherPlayerAndItsCodeNoLongerJoins) {
    start();
    scriptBytes({1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2});
    for (int slot = 0; slot < 5; ++slot) {
        connect(slot, static_cast<std::uint32_t>(20 + slot));
    }
    open(0);
    ASSERT_EQ(join(1, "111111"), Refusal::kNone);
    Closing why{};
    EXPECT_EQ(lobbyLeave(&lobby, 0, &why), 1);
    EXPECT_EQ(why, Closing::kHostLeft);
    EXPECT_EQ(lobbyRelayTarget(lobby, 1), -1);
    EXPECT_EQ(join(4, "111111"), Refusal::kNoSuchRoom);

    open(2);
    ASSERT_EQ(join(3, "222222"), Refusal::kNone);
    EXPECT_EQ(lobbyLeave(&lobby, 3, &why), 2);
    EXPECT_EQ(why, Closing::kGuestLeft);
    EXPECT_EQ(lobby.games[2].room, -1);
    EXPECT_EQ(lobbyLiveRooms(lobby), 0);
    // A waiting host leaving tells nobody.
    scriptBytes({3, 3, 3, 3, 3, 3});
    open(4);
    EXPECT_EQ(lobbyLeave(&lobby, 4, &why), -1);
    EXPECT_EQ(lobbyLiveRooms(lobby), 0);
    EXPECT_EQ(lobby.counts.connected, 2u);
}

TEST_F(LobbyTest, TheLimitsOnRoomsGamesAndGamesPerAddressHold) {
    LobbyLimits limits = defaultLimits();
    limits.rooms = 2;
    limits.games = 4;
    limits.gamesPerAddress = 2;
    start(limits, 6);
    scriptBytes({1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3});
    connect(0, 1);
    connect(1, 1);
    EXPECT_EQ(lobbyConnect(&lobby, 2, from(1), kStart), Refusal::kCrowded);
    connect(2, 2);
    connect(3, 3);
    EXPECT_EQ(lobbyConnect(&lobby, 4, from(4), kStart), Refusal::kServerFull);
    open(0);
    open(1);
    int room = -1;
    EXPECT_EQ(lobbyOpen(&lobby, 2, openWith("1.1.0"), kStart, &room), Refusal::kServerFull);
    // A game leaving frees its place and its address's.
    Closing why{};
    lobbyLeave(&lobby, 1, &why);
    EXPECT_EQ(lobbyConnect(&lobby, 4, from(1), kStart), Refusal::kNone);
    EXPECT_EQ(lobbyOpen(&lobby, 2, openWith("1.1.0"), kStart, &room), Refusal::kNone);
}

TEST_F(LobbyTest, PacketsBeyondTheRateAreDroppedUntilTheBucketRefills) {
    LobbyLimits limits = defaultLimits();
    limits.packetsPerSecond = 10;
    start(limits);
    connect(0);
    int taken = 0;
    for (int k = 0; k < 25; ++k) {
        taken += lobbyTakePacket(&lobby, 0, kStart);
    }
    EXPECT_EQ(taken, 10);
    EXPECT_EQ(lobby.counts.overRate, 15u);
    taken = 0;
    for (int k = 0; k < 25; ++k) {
        taken += lobbyTakePacket(&lobby, 0, kStart + 500);
    }
    EXPECT_EQ(taken, 5);
    // A steady 10 a second all pass.
    taken = 0;
    for (int k = 1; k <= 30; ++k) {
        taken += lobbyTakePacket(&lobby, 0, kStart + 500 + 100 * k);
    }
    EXPECT_EQ(taken, 30);
}

TEST_F(LobbyTest, WrongCodesLockTheirAddressOutForAWhile) {
    LobbyLimits limits = defaultLimits();
    limits.failedCodesPerMinute = 3;
    start(limits);
    scriptBytes({1, 1, 1, 1, 1, 1});
    connect(0, 1);
    connect(1, 66);
    connect(2, 77);
    open(0);
    // Wrong codes spread over more than a minute never lock.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(join(2, "999999", kStart + k * kFailureWindow / 2), Refusal::kNoSuchRoom);
    }
    // Three within a minute do: even the right code is then refused, from
    // that address only, until the lockout ends.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(join(1, "ZZZZZZ", kStart + k), Refusal::kNoSuchRoom);
    }
    EXPECT_EQ(join(1, "111111", kStart + 10), Refusal::kTooManyTries);
    EXPECT_EQ(join(1, "111111", kStart + 2 + kLockout - 1), Refusal::kTooManyTries);
    EXPECT_EQ(join(1, "111111", kStart + 2 + kLockout), Refusal::kNone);
    EXPECT_EQ(lobby.counts.refused[static_cast<int>(Refusal::kTooManyTries)], 2u);
}

TEST_F(LobbyTest, ALockOutlastsTheGameThatEarnedIt) {
    LobbyLimits limits = defaultLimits();
    limits.failedCodesPerMinute = 2;
    limits.games = 4;
    start(limits, 4);
    scriptBytes({1, 1, 1, 1, 1, 1});
    connect(0, 1);
    connect(1, 5);
    open(0);
    join(1, "999999");
    join(1, "999998");
    Closing why{};
    lobbyLeave(&lobby, 1, &why);
    // Games from other addresses come and go, more than the table holds.
    for (int k = 0; k < 40; ++k) {
        ASSERT_EQ(lobbyConnect(&lobby, 2, from(static_cast<std::uint32_t>(100 + k)), kStart),
                  Refusal::kNone);
        EXPECT_EQ(join(2, "888888"), Refusal::kNoSuchRoom);
        lobbyLeave(&lobby, 2, &why);
    }
    ASSERT_EQ(lobbyConnect(&lobby, 1, from(5), kStart), Refusal::kNone);
    EXPECT_EQ(join(1, "111111"), Refusal::kTooManyTries);
}

TEST_F(LobbyTest, TheTablesNeverGrowWhateverGamesSend) {
    LobbyLimits limits = defaultLimits();
    limits.rooms = 4;
    limits.games = 8;
    start(limits, 8);
    const Room* rooms = lobby.rooms.data();
    const Game* games = lobby.games.data();
    const AddressRecord* addresses = lobby.addresses.data();
    std::vector<std::uint8_t> bytes(6 * 4000);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        bytes[k] = static_cast<std::uint8_t>(k * 37 / 6);
    }
    scriptBytes(bytes);
    Closing why{};
    for (int round = 0; round < 500; ++round) {
        const int slot = round % 8;
        lobbyLeave(&lobby, slot, &why);
        lobbyConnect(&lobby, slot, from(static_cast<std::uint32_t>(round)), kStart + round);
        int room = -1;
        if (round % 2 == 0) {
            lobbyOpen(&lobby, slot, openWith("1.1.0"), kStart + round, &room);
        } else {
            join(slot, codeOf(lobby, round % 4), kStart + round);
        }
    }
    EXPECT_EQ(lobby.rooms.data(), rooms);
    EXPECT_EQ(lobby.games.data(), games);
    EXPECT_EQ(lobby.addresses.data(), addresses);
    EXPECT_EQ(lobby.rooms.size(), 4u);
    EXPECT_LE(lobbyLiveRooms(lobby), 4);
    EXPECT_GT(lobby.counts.joined, 0u);
}

}  // namespace
