// What a game sends the lobby server is untrusted. Reads the input as a
// message: one the reader accepts must write back to exactly the same bytes.
// Opens, joins, relays, direct links, watches and the host's uploads then go
// to a small lobby, as the server hands them on, its watchers are handed what
// they lack, and its tables must stay within their limits, its rooms and
// seats consistent, and every message handed on must write.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lobby/lobby.h"
#include "lobby_fuzz.h"

namespace {

constexpr int kSlots = 4;

void checkSeats(const Lobby& lobby) {
    int seated = 0;
    for (std::size_t r = 0; r < lobby.rooms.size(); ++r) {
        const Room& room = lobby.rooms[r];
        const MatchRecord& record = lobby.records[r];
        int at = 0;
        for (const Game& g : lobby.games) {
            at += g.seat.room == static_cast<int>(r);
            check(g.seat.room != static_cast<int>(r) || g.seat.ticksSent <= record.ticks);
        }
        check(at == room.watchers && at <= lobby.limits.watchersPerMatch);
        check(room.live || room.lingering || (at == 0 && !record.bytes && record.ticks == 0));
        // A lingering room's host is a connected game that adds to no other room.
        check(!room.lingering || room.host < 0 ||
              (lobby.games[room.host].connected && lobby.games[room.host].room < 0 &&
               lobby.games[room.host].uploadsTo == static_cast<int>(r)));
        check(record.ticks <= kMatchTicksMax && (record.ticks == 0 || record.bytes));
        seated += at;
    }
    check(seated == lobbyWatchers(lobby));
    check(lobbyRecordBytes(lobby) <= lobby.rooms.size() * kRecordBytes);
}

void checkLobby(const Lobby& lobby) {
    check(lobbyLiveRooms(lobby) <= lobby.limits.rooms);
    for (int slot = 0; slot < kSlots; ++slot) {
        const int to = lobbyRelayTarget(lobby, slot);
        check(to < 0 || lobbyRelayTarget(lobby, to) == slot);
        const int room = lobby.games[slot].room;
        check(room < 0 || lobby.rooms[room].host == slot || lobby.rooms[room].guest == slot);
        check(room < 0 || lobbyWatching(lobby, slot) < 0);
    }
    checkSeats(lobby);
}

// Hands every watcher what it lacks, a few messages each, as the server's
// pass does.
void handOn(Lobby* lobby, std::uint8_t seed) {
    static Message m;
    static std::uint8_t bytes[kMessageMax];
    for (int slot = 0; slot < kSlots; ++slot) {
        for (int k = 0; k < seed % 4 && lobbyWatcherNext(*lobby, slot, &m); ++k) {
            check(writeMessage(m, bytes) > 0);
            lobbyWatcherSent(lobby, slot, m);
        }
    }
}

void feed(Lobby* lobby, const Message& m, std::uint8_t seed) {
    const int slot = seed % kSlots;
    const Millis now = 1000000 + seed * 1000;
    if (!lobby->games[slot].connected) {
        lobbyConnect(lobby, slot, Endpoint{seed % 3u, 1}, now);
    }
    int room = -1;
    if (m.kind == MessageKind::kOpen) {
        lobbyOpen(lobby, slot, m.open, now, &room);
    } else if (m.kind == MessageKind::kJoin) {
        lobbyJoin(lobby, slot, m.join, now, &room);
    } else if (m.kind == MessageKind::kDirect) {
        bool first = false;
        room = lobbyDirect(lobby, slot, &first);
        check(room < 0 || lobby->rooms[room].host == slot);
    } else if (m.kind == MessageKind::kRelay && lobbyRelayTarget(*lobby, slot) >= 0) {
        lobbyRelayedOnce(lobby, slot);
        check(lobby->counts.roomsRelayed <= lobby->counts.joined);
    } else if (m.kind == MessageKind::kWatch) {
        lobbyWatch(lobby, slot, m.join, now, &room);
    } else if (m.kind == MessageKind::kMatchStart || m.kind == MessageKind::kMatchInputs ||
               m.kind == MessageKind::kMatchOver) {
        if (lobbyTakeUpload(lobby, slot, now)) {
            lobbyUpload(lobby, slot, m, now);
        }
    } else if (m.kind == MessageKind::kClosed) {
        Closing why{};
        lobbyLeave(lobby, slot, &why, now);
    }
    handOn(lobby, seed);
    for (int lingering = lobbyLingerOver(*lobby, now + kLingerMax); lingering >= 0 && seed % 3 == 0;
         lingering = lobbyLingerOver(*lobby, now + kLingerMax)) {
        lobbyFreeRoom(lobby, lingering);
    }
    check(room < 0 || lobby->rooms[room].live);
    for (int expired = lobbyExpired(*lobby, now + kRoomWait); expired >= 0;
         expired = lobbyExpired(*lobby, now + kRoomWait)) {
        if (seed % 2 == 0) {
            break;
        }
        lobbyClose(lobby, expired, Closing::kExpired, now + kRoomWait);
    }
    checkLobby(*lobby);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Lobby lobby;
    static std::uint8_t codes = 0;
    static int messages = 0;
    if (messages++ % 1000 == 0) {
        lobbyInit(&lobby, LobbyLimits{2, kSlots, 3, 1000, 3, 2}, kSlots,
                  RandomSource{countingFill, &codes});
    }
    static Message m;
    if (readMessage(data, size, &m) != Malformed::kNone) {
        return 0;
    }
    static std::uint8_t again[kMessageMax];
    const std::size_t written = writeMessage(m, again);
    check(written == size && std::memcmp(again, data, size) == 0);
    feed(&lobby, m, data[size - 1]);
    return 0;
}
