// The lobby's rules on a virtual clock: codes and how they are read, one
// guest per room, expiry, a player leaving, every limit and the lockout
// after wrong codes. No socket: games are slots and addresses are numbers.

#include "lobby/lobby.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "match_record.h"

namespace {

// The lobby is told the time by its callers, so a test reaches minutes ahead by adding to this
// value instead of waiting.
constexpr Millis kStart = 1000000;

// A random source that hands out scripted bytes, then fails.
struct Script {
    // The bytes are handed out front to back. next is the index of the first one not yet given and
    // must stay at or below bytes.size(), because scriptFill subtracts the two as unsigned
    // numbers.
    std::vector<std::uint8_t> bytes;
    std::size_t next;
};

// Gives the full size or nothing: on a shortfall no byte is copied and next stays put, so a script
// that has run dry keeps failing until scriptBytes replaces it. The context must point to a live
// Script.
bool scriptFill(void* context, std::uint8_t* out, std::size_t size) {
    auto* s = static_cast<Script*>(context);
    if (s->bytes.size() - s->next < size) {
        return false;
    }
    std::memcpy(out, s->bytes.data() + s->next, size);
    s->next += size;
    return true;
}

// The port is the same for every game, so tests tell addresses apart by the host number alone.
Endpoint from(std::uint32_t host) {
    return Endpoint{host, 5000};
}

OpenRoom openWith(const char* game) {
    return OpenRoom{kLobbyProtocol, makeGameVersion(1, game), Endpoint{0x0a0a0a0a, 27960}};
}

// Copies exactly kCodeLength characters without a terminator, so code must be at least that long.
// The characters go in as typed, which leaves lower case and look-alike letters for the lobby
// itself to read.
JoinRoom joinWith(const std::string& code, const char* game = "1.1.0") {
    JoinRoom j{kLobbyProtocol, makeGameVersion(1, game), {}, Endpoint{0x0b0b0b0b, 27960}};
    std::memcpy(j.code, code.data(), kCodeLength);
    return j;
}

// The length is passed explicitly because a room's code is a bare array of kCodeLength characters.
// The room must be a real index, not the -1 that stands for no room.
std::string codeOf(const Lobby& lobby, int room) {
    return std::string(lobby.rooms[room].code, kCodeLength);
}

// The lobby draws its codes through a pointer to script. Both are members of one fixture, and
// scriptBytes assigns into the same object, so that pointer holds however often the bytes are
// replaced.
struct LobbyTest : ::testing::Test {
    Lobby lobby;
    Script script;

    // Builds a fresh lobby with nobody connected. The number of slots is separate from
    // limits.games, so a test can leave slots free and still hit the limit on games.
    void start(LobbyLimits limits = defaultLimits(), int slots = 16) {
        lobbyInit(&lobby, limits, slots, RandomSource{scriptFill, &script});
    }
    // Replaces whatever was left of the previous script and starts again at its first byte. A code
    // takes six bytes, so six equal small values such as 1 give the code "111111".
    void scriptBytes(std::vector<std::uint8_t> bytes) { script = Script{std::move(bytes), 0}; }
    // Connects a game from `host` at kStart.
    void connect(int slot, std::uint32_t host = 1) {
        // A failed ASSERT returns from this helper only; the calling test goes on and is reported
        // as failed.
        ASSERT_EQ(lobbyConnect(&lobby, slot, from(host), kStart), Refusal::kNone);
    }
    // Expects the room to open. On a refusal the test is marked failed and the result is -1, which
    // must not be used as an index.
    int open(int slot, Millis now = kStart) {
        int room = -1;
        EXPECT_EQ(lobbyOpen(&lobby, slot, openWith("1.1.0"), now, &room), Refusal::kNone);
        return room;
    }
    // Hands back the refusal unchecked, since many tests expect one. The room index is dropped;
    // tests that need it keep the one from open().
    Refusal join(int slot, const std::string& code, Millis now = kStart,
                 const char* game = "1.1.0") {
        int room = -1;
        return lobbyJoin(&lobby, slot, joinWith(code, game), now, &room);
    }
};

TEST(RoomCode, DrawsFiveBitsOfEachByteIntoTheAlphabet) {
    // The low five bits pick the symbol: 32 + 17 is 49, whose low bits are 17, the letter H, and
    // 255 gives 31, the letter Z. Values 0 to 9 are the digits and 10 is A.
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
    // Length and alphabet decide. "salon1" is a code because it has six characters and its l and o
    // read as 1 and 0, while adding a port to it makes it an address. Five or seven characters, a
    // dot, a dash or a colon rule a code out.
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
    // Two hundred codes make 19900 pairs over 2^30 possible codes, so a chance repeat comes about
    // once in 54000 runs.
    for (int k = 0; k < 200; ++k) {
        char code[kCodeLength];
        ASSERT_TRUE(drawRoomCode(systemRandom(), code));
        const std::string text(code, kCodeLength);
        char again[kCodeLength];
        ASSERT_TRUE(readRoomCode(code, again));
        EXPECT_EQ(std::string(again, kCodeLength), text);
        // Counts codes that share their first five characters with the one drawn just before. For
        // independent draws that chance is 1 in 2^25 for a pair, so even a few would point to a
        // sequence.
        neighbours += !previous.empty() && text.compare(0, 5, previous, 0, 5) == 0;
        previous = text;
        codes.insert(text);
    }
    EXPECT_EQ(codes.size(), 200u);
    EXPECT_LT(neighbours, 3);  // a counter would share its first five characters every time
}

TEST_F(LobbyTest, AGuestJoinsByTheCodeAsTypedAndBothRelayToEachOther) {
    start();
    // These are positions in the alphabet: 7, then 20 for M, 29 for X, 2, 23 for Q and 13 for D.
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
    // The local endpoint that came with the join request is kept with the guest's slot; the value
    // is the one joinWith fills in.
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
    // The three refused claims above are counted here: a host without a guest, the guest, and a
    // game outside any room.
    EXPECT_EQ(lobby.counts.unexpected, 3u);
    // The host may repeat its claim and still gets the room back, but first is true only the first
    // time, which is what keeps the per-room count at one.
    for (const bool once : {true, false}) {
        EXPECT_EQ(lobbyDirect(&lobby, 0, &first), room);
        EXPECT_EQ(first, once);
    }
    // The flag belongs to the room and not to the player: after the host's first relayed packet,
    // the guest's is no longer the first.
    EXPECT_TRUE(lobbyRelayedOnce(&lobby, 0));
    EXPECT_FALSE(lobbyRelayedOnce(&lobby, 1));
    EXPECT_FALSE(lobbyRelayedOnce(&lobby, 0));

    Closing why{};
    // The guest leaving closes the room and releases the host, which can then open again. The new
    // room lands in the same slot, so flags left over from the old one would show below.
    lobbyLeave(&lobby, 1, &why, kStart);
    ASSERT_EQ(open(0), room);
    ASSERT_EQ(join(2, "222222"), Refusal::kNone);
    EXPECT_TRUE(lobbyRelayedOnce(&lobby, 2));
    EXPECT_EQ(lobbyDirect(&lobby, 0, &first), room);
    EXPECT_TRUE(first);
    EXPECT_EQ(lobby.counts.roomsDirect, 2u);
    EXPECT_EQ(lobby.counts.roomsRelayed, 2u);
    // Every relayed packet counts here, three in the first room and one in the second, while
    // roomsRelayed grew once per room.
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
    // A version mismatch is refused without taking the guest's place, since the same game joins
    // the same room a few lines further down.
    EXPECT_EQ(join(1, "123456", kStart, "1.0.9"), Refusal::kVersion);
    JoinRoom otherLobby = joinWith("123456");
    // A different lobby protocol gives the same refusal as a different game version, even though
    // the game version here matches.
    otherLobby.protocol = kLobbyProtocol + 1;
    int room = -1;
    EXPECT_EQ(lobbyJoin(&lobby, 1, otherLobby, kStart, &room), Refusal::kVersion);
    EXPECT_EQ(join(1, "123456"), Refusal::kNone);
    EXPECT_EQ(join(2, "123456"), Refusal::kRoomTaken);
    // The room is full as well, but a player already inside it hears that it is already in, not
    // that the room is taken.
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
    // The wait ends exactly at kRoomWait: one millisecond earlier nothing has expired.
    // lobbyExpired only reports the room, and the caller has to close it.
    EXPECT_EQ(lobbyExpired(lobby, kStart + kRoomWait - 1), -1);
    ASSERT_EQ(lobbyExpired(lobby, kStart + kRoomWait), waiting);
    lobbyClose(&lobby, waiting, Closing::kExpired, kStart + kRoomWait);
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
    // The result is the slot of the player left behind, the one to be told, and why receives the
    // reason to tell it. When nobody is left to tell, the result is -1.
    EXPECT_EQ(lobbyLeave(&lobby, 0, &why, kStart), 1);
    EXPECT_EQ(why, Closing::kHostLeft);
    EXPECT_EQ(lobbyRelayTarget(lobby, 1), -1);
    EXPECT_EQ(join(4, "111111"), Refusal::kNoSuchRoom);

    open(2);
    ASSERT_EQ(join(3, "222222"), Refusal::kNone);
    EXPECT_EQ(lobbyLeave(&lobby, 3, &why, kStart), 2);
    EXPECT_EQ(why, Closing::kGuestLeft);
    EXPECT_EQ(lobby.games[2].room, -1);
    EXPECT_EQ(lobbyLiveRooms(lobby), 0);
    // A waiting host leaving tells nobody.
    scriptBytes({3, 3, 3, 3, 3, 3});
    open(4);
    EXPECT_EQ(lobbyLeave(&lobby, 4, &why, kStart), -1);
    EXPECT_EQ(lobbyLiveRooms(lobby), 0);
    // Five games connected and slots 0, 3 and 4 left, so this count goes down again when a game
    // leaves.
    EXPECT_EQ(lobby.counts.connected, 2u);
}

TEST_F(LobbyTest, TheLimitsOnRoomsGamesAndGamesPerAddressHold) {
    LobbyLimits limits = defaultLimits();
    limits.rooms = 2;
    limits.games = 4;
    limits.gamesPerAddress = 2;
    // Six slots for at most four games: the refusal of the fifth game below comes from the limit
    // and not from a lack of slots.
    start(limits, 6);
    // Three codes for four attempts to open. The one refused for lack of a room must draw nothing,
    // or the last open would find the source dry.
    scriptBytes({1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3});
    connect(0, 1);
    connect(1, 1);
    // Only two games are connected at this point, so it is the bound for one address that refuses,
    // not the bound for the server.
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
    // Slot 1 gives back three things at once: a place on the server, one of the two places of
    // address 1, and its room. The connect below needs the first two and the open after it needs
    // the third.
    lobbyLeave(&lobby, 1, &why, kStart);
    EXPECT_EQ(lobbyConnect(&lobby, 4, from(1), kStart), Refusal::kNone);
    EXPECT_EQ(lobbyOpen(&lobby, 2, openWith("1.1.0"), kStart, &room), Refusal::kNone);
}

TEST_F(LobbyTest, PacketsBeyondTheRateAreDroppedUntilTheBucketRefills) {
    LobbyLimits limits = defaultLimits();
    // The bucket holds one second's worth. Of 25 packets at the same instant 10 pass and 15 are
    // dropped, and half a second later 5 have been earned back.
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
    // The burst before this left the bucket empty, so the first packet comes 100 ms later. At 10 a
    // second that interval earns exactly one packet, which the packet then spends.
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
        // Tries come half a window apart, so no stretch shorter than a window holds three of them.
        // The slot has an address of its own, which keeps these failures apart from those below.
        EXPECT_EQ(join(2, "999999", kStart + k * kFailureWindow / 2), Refusal::kNoSuchRoom);
    }
    // Three within a minute do: even the right code is then refused, from
    // that address only, until the lockout ends.
    for (int k = 0; k < 3; ++k) {
        // The third wrong code still gets the ordinary answer. The lock starts with it, at kStart
        // + 2, which is why the times below count from there.
        EXPECT_EQ(join(1, "ZZZZZZ", kStart + k), Refusal::kNoSuchRoom);
    }
    EXPECT_EQ(join(1, "111111", kStart + 10), Refusal::kTooManyTries);
    // The last locked millisecond. The join one millisecond later succeeds, so tries refused
    // during the lock do not lengthen it.
    EXPECT_EQ(join(1, "111111", kStart + 2 + kLockout - 1), Refusal::kTooManyTries);
    EXPECT_EQ(join(1, "111111", kStart + 2 + kLockout), Refusal::kNone);
    EXPECT_EQ(lobby.counts.refused[static_cast<int>(Refusal::kTooManyTries)], 2u);
}

TEST_F(LobbyTest, ALockOutlastsTheGameThatEarnedIt) {
    LobbyLimits limits = defaultLimits();
    // With two failures allowed, the two wrong codes below lock address 5, while each passing
    // address fails once and stays unlocked.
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
    lobbyLeave(&lobby, 1, &why, kStart);
    // Games from other addresses come and go, more than the table holds.
    for (int k = 0; k < 40; ++k) {
        // Each newcomer has a new address and leaves one failure to remember, so the records
        // compete for room in the table. The locked address must not be the one pushed out, or
        // reconnecting would lift its lock.
        ASSERT_EQ(lobbyConnect(&lobby, 2, from(static_cast<std::uint32_t>(100 + k)), kStart),
                  Refusal::kNone);
        EXPECT_EQ(join(2, "888888"), Refusal::kNoSuchRoom);
        lobbyLeave(&lobby, 2, &why, kStart);
    }
    // Everything here happens at kStart, so the lock cannot have run out; the right code is
    // refused on the strength of the remembered address alone.
    ASSERT_EQ(lobbyConnect(&lobby, 1, from(5), kStart), Refusal::kNone);
    EXPECT_EQ(join(1, "111111"), Refusal::kTooManyTries);
}

TEST_F(LobbyTest, TheTablesNeverGrowWhateverGamesSend) {
    LobbyLimits limits = defaultLimits();
    limits.rooms = 4;
    limits.games = 8;
    start(limits, 8);
    // If a vector grew past its capacity it would move its elements, so comparing these addresses
    // at the end shows any growth that reallocated.
    const Room* rooms = lobby.rooms.data();
    const Game* games = lobby.games.data();
    const AddressRecord* addresses = lobby.addresses.data();
    std::vector<std::uint8_t> bytes(6 * 4000);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        // The values climb by about 6 a byte, so consecutive codes differ: the low five bits of
        // the first six are 0, 6, 12, 18, 24, 30 and of the next six 5, 11, 17, 23, 29, 3.
        bytes[k] = static_cast<std::uint8_t>(k * 37 / 6);
    }
    scriptBytes(bytes);
    Closing why{};
    for (int round = 0; round < 500; ++round) {
        const int slot = round % 8;
        // In the first eight rounds the slot has no game yet, so leaving must also cope with an
        // empty slot.
        lobbyLeave(&lobby, slot, &why, kStart);
        lobbyConnect(&lobby, slot, from(static_cast<std::uint32_t>(round)), kStart + round);
        int room = -1;
        if (round % 2 == 0) {
            lobbyOpen(&lobby, slot, openWith("1.1.0"), kStart + round, &room);
        } else {
            // Odd rounds try the code held in room 1 or 3, live or not. Refusals are let pass
            // here; the check on joined at the end makes sure that some joins did go through.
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

// --- watchers ---------------------------------------------------------------

struct WatchTest : LobbyTest {
    // A host in slot 0 and its guest in slot 1 in room "111111"; watchers
    // come from addresses of their own.
    int room = -1;

    // Raises the limit on games to the number of slots so that watchers fit beside the players.
    // Calling it again starts over with a new lobby and sets room anew, which the tests that loop
    // over cases rely on. The second code in the script is left for a further room.
    void meet(LobbyLimits limits = defaultLimits(), int slots = 48) {
        limits.games = slots;
        start(limits, slots);
        scriptBytes({1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2});
        connect(0, 1);
        connect(1, 2);
        room = open(0);
        ASSERT_EQ(join(1, "111111"), Refusal::kNone);
    }
    // Connects the slot first if needed, from an address of its own, so that neither the limit per
    // address nor a lockout spreads between watchers. A granted seat must be in the room held in
    // the fixture, so a test that watches another room has to assign room first.
    Refusal watch(int slot, const std::string& code = "111111", const char* game = "1.1.0",
                  Millis now = kStart) {
        if (!lobby.games[slot].connected) {
            connect(slot, static_cast<std::uint32_t>(1000 + slot));
        }
        int seated = -1;
        JoinRoom w = joinWith(code, game);
        w.local = Endpoint{};
        const Refusal why = lobbyWatch(&lobby, slot, w, now, &seated);
        EXPECT_EQ(seated, why == Refusal::kNone ? room : -1);
        return why;
    }
    // Hands the watcher everything it lacks for now.
    void handOn(int slot, Handed* handed) {
        Message m{};
        for (int k = 0; k < 1000 && lobbyWatcherNext(lobby, slot, &m); ++k) {
            handed->take(m);
            lobbyWatcherSent(&lobby, slot, m);
        }
    }
    // Uploads as the host in slot 0: a start of 300 bytes, then the ticks from 0 in runs of four
    // with a shorter last run if needed, 4, 4 and 2 for ten ticks. The end is sent only when over
    // is true.
    void uploadMatch(std::uint32_t ticks, bool over) {
        ASSERT_TRUE(lobbyUpload(&lobby, 0, startOf(300, 0x5a), kStart));
        for (std::uint32_t from = 0; from < ticks; from += 4) {
            ASSERT_TRUE(lobbyUpload(
                &lobby, 0, inputsAt(from, static_cast<int>(std::min(4u, ticks - from))), kStart));
        }
        if (over) {
            ASSERT_TRUE(lobbyUpload(&lobby, 0, overAt(ticks), kStart));
        }
    }
};

TEST_F(WatchTest, WatchersTakeTheSeatsOfALiveRoomUpToTheLimitAndNoMore) {
    meet();
    ASSERT_EQ(watch(2, "111iii"), Refusal::kNone) << "the code read as forgivingly as a join's";
    // Slots 3 to 33 make 31 watchers, 32 with the one in slot 2, which is the default limit.
    for (int slot = 3; slot < 2 + defaultLimits().watchersPerMatch; ++slot) {
        ASSERT_EQ(watch(slot), Refusal::kNone);
    }
    EXPECT_EQ(lobby.rooms[room].watchers, 32);
    struct Case {
        const char* what;
        int slot;
        const char* code;
        const char* game;
        std::uint8_t protocol;
        Refusal why;
    };
    // The room has no free seat during all of these, yet only the 33rd is told so. Version, code
    // and being in a room already are therefore settled before the seats are looked at.
    const Case cases[] = {
        {"the 33rd", 40, "111111", "1.1.0", kLobbyProtocol, Refusal::kNoSeat},
        {"another version", 41, "111111", "1.0.9", kLobbyProtocol, Refusal::kVersion},
        {"another lobby", 41, "111111", "1.1.0", kLobbyProtocol + 1, Refusal::kVersion},
        {"an unknown code", 41, "999999", "1.1.0", kLobbyProtocol, Refusal::kNoSuchRoom},
        {"no code at all", 41, "11-111", "1.1.0", kLobbyProtocol, Refusal::kNoSuchRoom},
        {"the host", 0, "111111", "1.1.0", kLobbyProtocol, Refusal::kAlreadyIn},
        {"the guest", 1, "111111", "1.1.0", kLobbyProtocol, Refusal::kAlreadyIn},
        {"a watcher already seated", 2, "111111", "1.1.0", kLobbyProtocol, Refusal::kAlreadyIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!lobby.games[c.slot].connected) {
            connect(c.slot, static_cast<std::uint32_t>(1000 + c.slot));
        }
        JoinRoom w = joinWith(c.code, c.game);
        w.protocol = c.protocol;
        int seated = -1;
        EXPECT_EQ(lobbyWatch(&lobby, c.slot, w, kStart, &seated), c.why);
        EXPECT_EQ(seated, -1);
    }
    EXPECT_EQ(lobby.rooms[room].watchers, 32);
    EXPECT_EQ(lobbyWatchers(lobby), 32);
    EXPECT_EQ(lobby.counts.seated, 32u);
    EXPECT_EQ(lobby.counts.refused[static_cast<int>(Refusal::kNoSeat)], 1u);
    // A watcher neither opens nor joins a room.
    int other = -1;
    EXPECT_EQ(lobbyOpen(&lobby, 2, openWith("1.1.0"), kStart, &other), Refusal::kAlreadyIn);
    // One leaves: its seat is free for the 33rd.
    Closing why{};
    // A watcher leaving yields -1, as there is no other player to tell, and the room goes on.
    EXPECT_EQ(lobbyLeave(&lobby, 5, &why, kStart), -1);
    EXPECT_EQ(lobbyWatching(lobby, 5), -1);
    EXPECT_EQ(watch(40), Refusal::kNone);
    EXPECT_EQ(lobbyWatchers(lobby), 32);
}

// Wrong codes asked to watch lock the address out as a join's do; a room
// waiting for its guest seats watchers already, a closed one no more.
TEST_F(WatchTest, WrongCodesLockOutAndOnlyALiveRoomSeats) {
    LobbyLimits limits = defaultLimits();
    limits.failedCodesPerMinute = 3;
    meet(limits);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(watch(2, "ZZZZZZ"), Refusal::kNoSuchRoom);
    }
    // The right code is refused too. All three failures were at kStart, so the lock ends exactly
    // at kStart + kLockout, when the next line gets its seat.
    EXPECT_EQ(watch(2), Refusal::kTooManyTries);
    EXPECT_EQ(watch(2, "111111", "1.1.0", kStart + kLockout), Refusal::kNone);

    connect(3, 3);
    scriptBytes({4, 4, 4, 4, 4, 4});
    // The fixture's room is replaced here because watch() compares the seat it is given with it.
    room = open(3);
    EXPECT_EQ(watch(4, "444444"), Refusal::kNone) << "a waiting room";
    lobbyClose(&lobby, room, Closing::kExpired, kStart);
    EXPECT_EQ(watch(5, "444444"), Refusal::kNoSuchRoom);
}

// Only the host of a live room adds to its record: from tick 0 without a
// gap, an overlap adding only what is new, the first start and end only.
TEST_F(WatchTest, TheHostsUploadsMakeARecordWithoutAGap) {
    meet();
    ASSERT_EQ(watch(2), Refusal::kNone);
    connect(3, 3);
    // The guest, a watcher and a game outside any room. Three messages from each make the nine
    // counted as unexpected.
    for (const int stranger : {1, 2, 3}) {
        for (const Message& m : {startOf(10, 1), inputsAt(0, 4), overAt(4)}) {
            EXPECT_FALSE(lobbyUpload(&lobby, stranger, m, kStart));
        }
    }
    EXPECT_EQ(lobby.counts.unexpected, 9u);
    EXPECT_EQ(lobbyRecordBytes(lobby), 0u);
    EXPECT_EQ(lobby.records[room].bytes, nullptr) << "nothing allocated before the host uploads";

    struct Case {
        const char* what;
        Message upload;
        bool taken;
        std::uint32_t ticks;  // held after it
    };
    // The rows build on one another, so their order matters. The overlap covers ticks 6 to 9 while
    // 8 are held, so only 8 and 9 are added and 10 are held. A run that brings nothing new is
    // still accepted; one that starts at 11 would leave tick 10 missing and is refused.
    const Case cases[] = {
        {"the start", startOf(200, 0x11), true, 0},
        {"the first ticks", inputsAt(0, 4), true, 4},
        {"the next", inputsAt(4, 4), true, 8},
        {"an overlap, other bytes for the ticks held", overlapOf(6, 4, 8), true, 10},
        {"ticks held already", inputsAt(0, 4, 0xff), true, 10},
        {"a gap", inputsAt(11, 4), false, 10},
        {"a second start", startOf(50, 0x22), false, 10},
        {"the longest run", inputsAt(10, kMatchInputsMax), true, 10 + kMatchInputsMax},
        {"the end", overAt(490), true, 490},
        {"inputs after the end", inputsAt(490, 4), false, 490},
        {"a second end", overAt(500), false, 490},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lobbyUpload(&lobby, 0, c.upload, kStart), c.taken);
        EXPECT_EQ(lobby.records[room].ticks, c.ticks);
    }
    // The gap, the second start, the inputs after the end and the second end. What the host sends
    // out of turn is counted here, apart from what others send, which is why unexpected stays at
    // nine.
    EXPECT_EQ(lobby.counts.uploadsDropped, 4u);
    EXPECT_EQ(lobby.counts.unexpected, 9u);
    // The start's 200 bytes and two bytes for each of 490 ticks, 1180 in all; the refused start of
    // 50 bytes left nothing.
    EXPECT_EQ(lobbyRecordBytes(lobby), 200u + 490u * 2);

    Handed handed;
    handOn(2, &handed);
    EXPECT_EQ(handed.start, std::vector<std::uint8_t>(200, 0x11));
    EXPECT_TRUE(handed.ticksAre(490)) << "the overlap's other bytes were not taken";
    EXPECT_EQ(handed.outOfOrder, 0);
    ASSERT_EQ(handed.ends.size(), 1u);
    EXPECT_EQ(handed.ends[0].kind, MessageKind::kMatchOver);
    EXPECT_EQ(handed.ends[0].ticks, 490u);
}

// However long the host plays, its room holds kMatchTicksMax ticks at most.
TEST_F(WatchTest, TheRecordHoldsAtMostTheLongestMatch) {
    meet();
    // A start of kRelayMax bytes together with kMatchTicksMax ticks fills the record to exactly
    // kRecordBytes, as checked below.
    ASSERT_TRUE(lobbyUpload(&lobby, 0, startOf(kRelayMax, 3), kStart));
    for (std::uint32_t from = 0; from < kMatchTicksMax; from += kMatchInputsMax) {
        ASSERT_TRUE(lobbyUpload(&lobby, 0,
                                inputsAt(from, static_cast<int>(std::min<std::uint32_t>(
                                                   kMatchInputsMax, kMatchTicksMax - from))),
                                kStart));
    }
    EXPECT_EQ(lobby.records[room].ticks, kMatchTicksMax);
    EXPECT_FALSE(lobbyUpload(&lobby, 0, inputsAt(kMatchTicksMax, 1), kStart));
    // The first two of these ticks are held already and the last two lie past the maximum. The run
    // is refused as a whole and the record stays as it was.
    EXPECT_FALSE(lobbyUpload(&lobby, 0, inputsAt(kMatchTicksMax - 2, 4), kStart));
    EXPECT_EQ(lobbyRecordBytes(lobby), kRecordBytes);
    // Nor does a message the reader would take carry more.
    std::uint8_t bytes[kMessageMax];
    Message past = inputsAt(kMatchTicksMax - 2, 2);
    ASSERT_GT(writeMessage(past, bytes), 0u);
    // Two ticks from kMatchTicksMax - 2 just fit; with four the message would reach past the
    // longest match, and writeMessage returns 0 instead of a size.
    past.inputs.count = 4;
    EXPECT_EQ(writeMessage(past, bytes), 0u);
}

// A watcher seated from the start and one seated late are handed the same:
// the start, every tick from 0 in runs of kMatchInputsMax at most, the end.
TEST_F(WatchTest, ALateWatcherIsHandedTheWholeMatchFromTickZero) {
    meet();
    ASSERT_EQ(watch(2), Refusal::kNone);
    Handed early;
    Message m{};
    EXPECT_FALSE(lobbyWatcherNext(lobby, 2, &m)) << "nothing to hand before the start";
    ASSERT_TRUE(lobbyUpload(&lobby, 0, startOf(120, 0x42), kStart));
    for (std::uint32_t from = 0; from < 1500; from += 4) {
        ASSERT_TRUE(lobbyUpload(&lobby, 0, inputsAt(from, 4), kStart));
        handOn(2, &early);
        // Two bytes a tick, and the watcher has everything after each upload, so short runs are
        // handed on at once and not saved up for a longer one.
        EXPECT_EQ(early.buttons.size(), std::size_t{from + 4} * 2);
    }
    ASSERT_TRUE(lobbyUpload(&lobby, 0, overAt(1500), kStart));
    handOn(2, &early);
    ASSERT_EQ(watch(3), Refusal::kNone);
    Handed late;
    int runs = 0;
    for (; lobbyWatcherNext(lobby, 3, &m); ++runs) {
        late.take(m);
        lobbyWatcherSent(&lobby, 3, m);
    }
    EXPECT_EQ(runs, 1 + 4 + 1) << "the start, 1500 ticks in four runs, the end";
    for (const Handed* h : {&early, &late}) {
        EXPECT_EQ(h->start, std::vector<std::uint8_t>(120, 0x42));
        EXPECT_TRUE(h->ticksAre(1500));
        EXPECT_EQ(h->outOfOrder, 0);
        ASSERT_EQ(h->ends.size(), 1u);
        EXPECT_EQ(h->ends[0].kind, MessageKind::kMatchOver);
    }
    EXPECT_FALSE(lobbyWatcherNext(lobby, 3, &m)) << "nothing after the end";
}

// When the players go, the room keeps its slot and record for its watchers
// until each has everything and its end, or kLingerMax; a room nobody
// watches frees its record at once.
TEST_F(WatchTest, AClosedRoomKeepsItsRecordForItsWatchersThenFreesItsSlot) {
    LobbyLimits limits = defaultLimits();
    // With a single room slot, a closed room that still holds it shows up as a full server when
    // someone else tries to open.
    limits.rooms = 1;
    meet(limits);
    for (int slot = 2; slot < 5; ++slot) {
        ASSERT_EQ(watch(slot), Refusal::kNone);
    }
    uploadMatch(600, false);
    Handed first;
    handOn(2, &first);
    // The watcher has every tick so far, but the room is live and the host has sent no end, so
    // there is nothing to finish with yet.
    ASSERT_TRUE(first.ends.empty());
    Closing why{};
    EXPECT_EQ(lobbyLeave(&lobby, 0, &why, kStart + 100), 1);
    EXPECT_FALSE(lobby.rooms[room].live);
    EXPECT_EQ(lobbyLiveRooms(lobby), 0);
    EXPECT_EQ(watch(5), Refusal::kNoSuchRoom) << "its code is gone";
    connect(6, 6);
    int other = -1;
    EXPECT_EQ(lobbyOpen(&lobby, 6, openWith("1.1.0"), kStart, &other), Refusal::kServerFull)
        << "its slot is held";

    // Slot 2 lacks only the end, while slot 3 has taken nothing and gets the whole record. The
    // host left without sending its end, so both finish with the room's closing and its reason.
    handOn(2, &first);
    Handed second;
    handOn(3, &second);
    for (const Handed* h : {&first, &second}) {
        EXPECT_TRUE(h->ticksAre(600));
        ASSERT_EQ(h->ends.size(), 1u);
        EXPECT_EQ(h->ends[0].kind, MessageKind::kClosed);
        EXPECT_EQ(h->ends[0].closed, Closing::kHostLeft);
    }
    EXPECT_EQ(lobbyWatching(lobby, 2), -1) << "handed its end, it leaves its seat";
    EXPECT_EQ(lobby.rooms[room].watchers, 1);
    // The time runs from the closing at kStart + 100. Slot 4 has read nothing and is what still
    // holds the room. lobbyLingerOver only reports it; lobbyFreeRoom then takes the seat away and
    // releases the record.
    EXPECT_EQ(lobbyLingerOver(lobby, kStart + 100 + kLingerMax - 1), -1);
    ASSERT_EQ(lobbyLingerOver(lobby, kStart + 100 + kLingerMax), room);
    lobbyFreeRoom(&lobby, room);
    EXPECT_EQ(lobbyWatching(lobby, 4), -1);
    EXPECT_EQ(lobbyWatchers(lobby), 0);
    EXPECT_EQ(lobbyRecordBytes(lobby), 0u);
    EXPECT_EQ(lobby.records[room].bytes, nullptr);
    scriptBytes({3, 3, 3, 3, 3, 3});
    EXPECT_EQ(lobbyOpen(&lobby, 6, openWith("1.1.0"), kStart, &other), Refusal::kNone);

    // Unwatched, the record goes with the room; watched, the end the host
    // sent is what its watchers get, and one handed it already leaves at once.
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "watched" : "unwatched");
        meet(limits, 12);
        if (watched) {
            ASSERT_EQ(watch(2), Refusal::kNone);
            ASSERT_EQ(watch(3), Refusal::kNone);
        }
        uploadMatch(100, true);
        Handed ahead;
        if (watched) {
            handOn(2, &ahead);
        }
        // The guest leaves and the host stays connected, but the host's end is already in the
        // record, so the watchers have nothing more to wait for.
        lobbyLeave(&lobby, 1, &why, kStart);
        EXPECT_EQ(lobbyWatching(lobby, 2), -1);
        if (!watched) {
            EXPECT_EQ(lobbyRecordBytes(lobby), 0u);
            EXPECT_FALSE(lobby.rooms[room].live || lobby.rooms[room].lingering);
            continue;
        }
        Handed behind;
        handOn(3, &behind);
        EXPECT_TRUE(behind.ticksAre(100));
        ASSERT_EQ(behind.ends.size(), 1u);
        EXPECT_EQ(behind.ends[0].kind, MessageKind::kMatchOver);
        EXPECT_FALSE(lobby.rooms[room].lingering) << "freed with its last watcher";
        EXPECT_EQ(lobbyRecordBytes(lobby), 0u);
    }
}

// A direct match outlives its room when the guest leaves the server first:
// the host, still connected, adds the rest of its match to the record, and
// its watchers wait for it; they hear the room closed only once the host has
// gone, or taken another room, without its end.
TEST_F(WatchTest, AHostThatStaysAfterItsRoomClosedHandsOnTheRestOfItsMatch) {
    struct Case {
        const char* what;
        int lettingGo;  // 0: sends its end, 1: leaves, 2: opens another room
        MessageKind end;
    };
    // In all three cases the guest leaves first and the host has sent 100 ticks without an end.
    // They differ in how the host lets go of the record afterwards.
    const Case cases[] = {
        {"the host sends its end", 0, MessageKind::kMatchOver},
        {"the host leaves", 1, MessageKind::kClosed},
        {"the host opens another room", 2, MessageKind::kClosed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        meet();
        ASSERT_EQ(watch(2), Refusal::kNone);
        uploadMatch(100, false);
        Closing why{};
        EXPECT_EQ(lobbyLeave(&lobby, 1, &why, kStart + 10), 0);
        // The room is closed for players but keeps its slot, and the host can still upload to it
        // although it is no longer in it.
        ASSERT_TRUE(lobby.rooms[room].lingering);
        Handed handed;
        handOn(2, &handed);
        EXPECT_TRUE(handed.ticksAre(100));
        EXPECT_TRUE(handed.ends.empty()) << "the host may add to it yet";

        EXPECT_FALSE(lobbyUpload(&lobby, 1, inputsAt(100, 4), kStart)) << "the guest left";
        for (std::uint32_t from = 100; from < 200; from += 4) {
            ASSERT_TRUE(lobbyUpload(&lobby, 0, inputsAt(from, 4), kStart + 5000));
        }
        // The uploads at kStart + 5000 restart the linger time. Counted from the closing at kStart
        // + 10 it would be over here; it now ends kLingerMax after the last upload.
        EXPECT_EQ(lobbyLingerOver(lobby, kStart + 10 + kLingerMax), -1) << "its upload keeps it";
        EXPECT_EQ(lobbyLingerOver(lobby, kStart + 5000 + kLingerMax), room);
        if (c.lettingGo == 0) {
            ASSERT_TRUE(lobbyUpload(&lobby, 0, overAt(200), kStart + 5000));
        } else if (c.lettingGo == 1) {
            lobbyLeave(&lobby, 0, &why, kStart + 5000);
        } else {
            scriptBytes({5, 5, 5, 5, 5, 5});
            int other = -1;
            ASSERT_EQ(lobbyOpen(&lobby, 0, openWith("1.1.0"), kStart, &other), Refusal::kNone);
            // Either answer to this upload is accepted. What must not happen is that it marks the
            // old room's record as over, since opening another room cut the host's tie to it.
            EXPECT_FALSE(lobbyUpload(&lobby, 0, overAt(200), kStart + 5000) &&
                         lobby.records[room].over)
                << "its uploads go to its new room";
        }
        handOn(2, &handed);
        EXPECT_TRUE(handed.ticksAre(200));
        ASSERT_EQ(handed.ends.size(), 1u);
        EXPECT_EQ(handed.ends[0].kind, c.end);
        if (c.end == MessageKind::kClosed) {
            // The reason is the one the room closed with when the guest left, whatever the host
            // did later.
            EXPECT_EQ(handed.ends[0].closed, Closing::kGuestLeft);
        }
        EXPECT_FALSE(lobby.rooms[room].lingering) << "freed with its last watcher";
        // The tie to the closed room is gone in all three cases, even when the host is now in a
        // room of its own.
        EXPECT_EQ(lobby.games[0].uploadsTo, -1);
    }
}

// The host's uploads are never dropped for its rate (a gap would stay), but
// spend it, so its relays beyond the rate are dropped instead; anyone
// else's uploads are packets like any.
TEST_F(WatchTest, TheHostsUploadsPassItsRateAndSpendIt) {
    LobbyLimits limits = defaultLimits();
    limits.packetsPerSecond = 10;
    meet(limits);
    int taken = 0;
    for (int k = 0; k < 25; ++k) {
        // All 25 pass at a rate of 10, and the 15 beyond it are not counted as over the rate, but
        // the bucket is left empty for the relay that follows.
        taken += lobbyTakeUpload(&lobby, 0, kStart);
    }
    EXPECT_EQ(taken, 25);
    EXPECT_FALSE(lobbyTakePacket(&lobby, 0, kStart)) << "its relays are beyond the rate";
    taken = 0;
    for (int k = 0; k < 25; ++k) {
        taken += lobbyTakeUpload(&lobby, 1, kStart);
    }
    EXPECT_EQ(taken, 10) << "the guest's";
    // One relay of the host's and 15 of the guest's 25 uploads.
    EXPECT_EQ(lobby.counts.overRate, 16u);
}

}  // namespace
