/*
 * Decides who may connect, open and join rooms and where a game's packets go, by changing the
 * tables of one Lobby; nothing here sends or waits, and the time comes in as an argument.
 * lobbyConnect fills a slot, lobbyOpen or lobbyJoin then ties that slot to a room, and lobbyLeave
 * undoes both. The tie is kept on both sides, in the room's host and guest and in each game's
 * room, and lobbyClose clears the two together. Connected games and wrong codes are tallied per
 * address, in a table searched from its start.
 */
#include "server/lobby.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int64_t kPacketCost = 1000;  // the bucket counts thousandths of a packet

void countRefusal(Lobby* lobby, Refusal why) {
    ++lobby->counts.refused[static_cast<int>(why)];
}

// A record that holds nothing worth keeping: no game, no lock, no failures
// still counted.
bool addressIdle(const AddressRecord& a, Millis now) {
    return a.games == 0 && a.lockedUntil <= now &&
           (a.failures == 0 || now - a.windowStart >= kFailureWindow);
}

// The address's record, or -1 when it has none.
int findAddress(const Lobby& lobby, std::uint32_t host) {
    for (std::size_t k = 0; k < lobby.addresses.size(); ++k) {
        const AddressRecord& a = lobby.addresses[k];
        // A blank record has host 0, so the host alone is no proof of a match; one of the three
        // tallies must be set as well.
        if (a.host == host && (a.games > 0 || a.failures > 0 || a.lockedUntil > 0)) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// The address's record, made when it has none: an idle record is reused
// first, then the one whose lock ends soonest. The table holds twice the
// slots, so one without games is always there.
int addressFor(Lobby* lobby, std::uint32_t host, Millis now) {
    const int found = findAddress(*lobby, host);
    if (found >= 0) {
        return found;
    }
    int pick = -1;
    for (std::size_t k = 0; k < lobby->addresses.size(); ++k) {
        const AddressRecord& a = lobby->addresses[k];
        if (addressIdle(a, now)) {
            pick = static_cast<int>(k);
            break;
        }
        // A record still counting failures but not locked has a lockedUntil no later than now, so
        // it is replaced before one whose lock still runs.
        if (a.games == 0 && (pick < 0 || a.lockedUntil < lobby->addresses[pick].lockedUntil)) {
            pick = static_cast<int>(k);
        }
    }
    lobby->addresses[pick] = AddressRecord{host, 0, 0, now, 0};
    return pick;
}

// Counts a wrong code from the address; enough of them in a minute lock it.
void countFailure(Lobby* lobby, std::uint32_t host, Millis now) {
    AddressRecord& a = lobby->addresses[addressFor(lobby, host, now)];
    // The minute is a fixed window, not a sliding one: it runs from windowStart, and the first
    // failure after it ends starts the next. With the default limit of 10, a tenth wrong code 50 s
    // into the window locks the address until 170 s. By then the window is over too, so the count
    // starts again from nothing.
    if (now - a.windowStart >= kFailureWindow) {
        a.windowStart = now;
        a.failures = 0;
    }
    if (++a.failures >= lobby->limits.failedCodesPerMinute) {
        a.lockedUntil = now + kLockout;
    }
}

bool lockedOut(const Lobby& lobby, std::uint32_t host, Millis now) {
    const int found = findAddress(lobby, host);
    return found >= 0 && lobby.addresses[found].lockedUntil > now;
}

int roomWithCode(const Lobby& lobby, const char code[kCodeLength]) {
    for (std::size_t k = 0; k < lobby.rooms.size(); ++k) {
        const Room& r = lobby.rooms[k];
        // Codes are compared as exactly kCodeLength bytes, with no terminator. Closed rooms are
        // passed over, so their codes may be drawn again.
        if (r.live && std::memcmp(r.code, code, kCodeLength) == 0) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

int freeRoom(const Lobby& lobby) {
    for (std::size_t k = 0; k < lobby.rooms.size(); ++k) {
        if (!lobby.rooms[k].live) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// A code no live room has, or false when the source fails or keeps repeating.
bool freshCode(const Lobby& lobby, char code[kCodeLength]) {
    for (int draw = 0; draw < kCodeDraws; ++draw) {
        if (!drawRoomCode(lobby.random, code)) {
            return false;
        }
        if (roomWithCode(lobby, code) < 0) {
            return true;
        }
    }
    return false;
}

Refusal refuse(Lobby* lobby, Refusal why) {
    countRefusal(lobby, why);
    return why;
}

}  // namespace

LobbyLimits defaultLimits() {
    // A match sends 60 input packets a second each way, and a few reports.
    return LobbyLimits{256, 512, 4, 120, 10};
}

// Must run before the other lobby calls, which index these tables unchecked. It also serves as a
// reset, since the tables and the counts are all replaced.
void lobbyInit(Lobby* lobby, const LobbyLimits& limits, int slots, RandomSource random) {
    lobby->limits = limits;
    lobby->random = random;
    lobby->rooms.assign(static_cast<std::size_t>(limits.rooms), Room{});
    lobby->games.assign(static_cast<std::size_t>(std::max(slots, limits.games)), Game{});
    // A blank Game has room 0, which is a real room, so "outside any" has to be set by hand.
    for (Game& g : lobby->games) {
        g.room = -1;
    }
    lobby->addresses.assign(2 * lobby->games.size(), AddressRecord{});
    lobby->counts = LobbyCounts{};
}

Refusal lobbyConnect(Lobby* lobby, int slot, Endpoint seen, Millis now) {
    const auto connected = static_cast<int>(lobby->counts.connected);
    if (connected >= lobby->limits.games) {
        return refuse(lobby, Refusal::kServerFull);
    }
    // Asked for only after the test for a full server, because addressFor may write a new record
    // over an old one.
    AddressRecord& a = lobby->addresses[addressFor(lobby, seen.host, now)];
    if (a.games >= lobby->limits.gamesPerAddress) {
        return refuse(lobby, Refusal::kCrowded);
    }
    ++a.games;
    ++lobby->counts.connected;
    const std::int64_t full = lobby->limits.packetsPerSecond * kPacketCost;
    // The bucket starts full, at one second's worth: 120 * 1000 = 120000 by default, so a new game
    // may send 120 packets at once.
    lobby->games[slot] = Game{true, seen, Endpoint{}, -1, now, full};
    return Refusal::kNone;
}

Refusal lobbyOpen(Lobby* lobby, int slot, const OpenRoom& open, Millis now, int* room) {
    Game& g = lobby->games[slot];
    if (g.room >= 0) {
        return refuse(lobby, Refusal::kAlreadyIn);
    }
    if (open.protocol != kLobbyProtocol) {
        return refuse(lobby, Refusal::kVersion);
    }
    const int r = freeRoom(*lobby);
    char code[kCodeLength];
    // The free room is looked for first, so no code is drawn when there is none. A code that could
    // not be drawn is told to the game as a full server too. Nothing has been changed yet at this
    // point.
    if (r < 0 || !freshCode(*lobby, code)) {
        return refuse(lobby, Refusal::kServerFull);
    }
    Room& opened = lobby->rooms[r];
    opened = Room{true, {}, slot, -1, now, open.version, false, false};
    std::memcpy(opened.code, code, kCodeLength);
    g.room = r;
    g.local = open.local;
    ++lobby->counts.opened;
    *room = r;
    return Refusal::kNone;
}

Refusal lobbyJoin(Lobby* lobby, int slot, const JoinRoom& join, Millis now, int* room) {
    Game& g = lobby->games[slot];
    if (g.room >= 0) {
        return refuse(lobby, Refusal::kAlreadyIn);
    }
    // Tested before the code is looked at: during a lock even a right code is refused, and further
    // tries neither count nor lengthen the lock.
    if (lockedOut(*lobby, g.seen.host, now)) {
        return refuse(lobby, Refusal::kTooManyTries);
    }
    if (join.protocol != kLobbyProtocol) {
        return refuse(lobby, Refusal::kVersion);
    }
    char code[kCodeLength];
    // A code that cannot be read and one that no live room has end alike, as a counted failure. A
    // right code for a taken room or another version is refused below without being counted.
    const int r = readRoomCode(join.code, code) ? roomWithCode(*lobby, code) : -1;
    if (r < 0) {
        countFailure(lobby, g.seen.host, now);
        return refuse(lobby, Refusal::kNoSuchRoom);
    }
    Room& joined = lobby->rooms[r];
    if (joined.guest >= 0) {
        return refuse(lobby, Refusal::kRoomTaken);
    }
    if (!sameGameVersion(joined.version, join.version)) {
        return refuse(lobby, Refusal::kVersion);
    }
    // Room and game are changed only once every test has passed, so a refused join leaves the
    // waiting room open to another guest.
    joined.guest = slot;
    g.room = r;
    g.local = join.local;
    ++lobby->counts.joined;
    *room = r;
    return Refusal::kNone;
}

bool lobbyTakePacket(Lobby* lobby, int slot, Millis now) {
    Game& g = lobby->games[slot];
    const std::int64_t perSecond = lobby->limits.packetsPerSecond;
    const Millis elapsed = std::max<Millis>(0, now - g.bucketAt);
    g.bucketAt = now;
    // A packet a second is a thousandth of a packet each millisecond, so elapsed * perSecond is
    // already in the bucket's unit: at 120 a second, 25 ms give back 3000, or 3 packets. The cap
    // keeps a long silence from saving up more than one second's worth.
    g.bucket = std::min(perSecond * kPacketCost, g.bucket + elapsed * perSecond);
    if (g.bucket < kPacketCost) {
        ++lobby->counts.overRate;
        return false;
    }
    g.bucket -= kPacketCost;
    return true;
}

int lobbyRelayTarget(const Lobby& lobby, int slot) {
    const int r = lobby.games[slot].room;
    // The guest is tested here because a host still waiting has a room but nobody to relay to.
    if (r < 0 || lobby.rooms[r].guest < 0) {
        return -1;
    }
    const Room& room = lobby.rooms[r];
    return room.host == slot ? room.guest : room.host;
}

int lobbyDirect(Lobby* lobby, int slot, bool* first) {
    const int r = lobby->games[slot].room;
    if (r < 0 || lobby->rooms[r].host != slot || lobby->rooms[r].guest < 0) {
        ++lobby->counts.unexpected;
        return -1;
    }
    Room& room = lobby->rooms[r];
    *first = !room.direct;
    if (*first) {
        room.direct = true;
        ++lobby->counts.roomsDirect;
    }
    return r;
}

bool lobbyRelayedOnce(Lobby* lobby, int slot) {
    // Counts each call, even outside a room; only the room's own mark is set once.
    ++lobby->counts.relayedPackets;
    const int r = lobby->games[slot].room;
    if (r < 0 || lobby->rooms[r].relayed) {
        return false;
    }
    lobby->rooms[r].relayed = true;
    ++lobby->counts.roomsRelayed;
    return true;
}

int lobbyLeave(Lobby* lobby, int slot, Closing* why) {
    Game& g = lobby->games[slot];
    // A game that lobbyConnect turned away was never marked connected, so its leaving must not
    // lower the tallies.
    if (!g.connected) {
        return -1;
    }
    int other = -1;
    if (g.room >= 0) {
        const Room& room = lobby->rooms[g.room];
        const bool host = room.host == slot;
        // Read before lobbyClose, which blanks the room this reference points to. The result is -1
        // when a host leaves while still waiting.
        other = host ? room.guest : room.host;
        *why = host ? Closing::kHostLeft : Closing::kGuestLeft;
        lobbyClose(lobby, g.room, *why);
    }
    // The address must be looked up before the slot is blanked below, since g.seen is the only
    // link to its record.
    const int a = findAddress(*lobby, g.seen.host);
    if (a >= 0 && lobby->addresses[a].games > 0) {
        --lobby->addresses[a].games;
    }
    --lobby->counts.connected;
    g = Game{};
    g.room = -1;
    return other;
}

int lobbyExpired(const Lobby& lobby, Millis now) {
    for (std::size_t k = 0; k < lobby.rooms.size(); ++k) {
        const Room& r = lobby.rooms[k];
        // Only rooms without a guest expire. The same room is returned on each call until it is
        // closed, so a caller that wants them all closes one and asks again.
        if (r.live && r.guest < 0 && now - r.openedAt >= kRoomWait) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

void lobbyClose(Lobby* lobby, int room, Closing why) {
    Room& r = lobby->rooms[room];
    if (!r.live) {
        return;
    }
    // Both games are released before the room is blanked, as its host and guest are what lead to
    // them.
    lobby->games[r.host].room = -1;
    if (r.guest >= 0) {
        lobby->games[r.guest].room = -1;
    }
    r = Room{};
    ++lobby->counts.closed[static_cast<int>(why)];
}

int lobbyLiveRooms(const Lobby& lobby) {
    return static_cast<int>(std::count_if(lobby.rooms.begin(), lobby.rooms.end(),
                                          [](const Room& r) { return r.live; }));
}
