/*
 * Keeps the books of an online match server: which connected games host, join or watch which room,
 * and what each address may still do. Games are found by slot, rooms by index, and each room's
 * match record sits at the same index as the room. A host's uploads go into that record, and
 * watchers are handed it piece by piece, each at its own pace. Nothing here sends a message or
 * reads a clock: the caller passes the time, sends what it is given and reports back what went
 * out. A room closed while watched lingers until its watchers have the end, or the caller frees
 * it.
 */
#include "lobby/lobby.h"

#include <algorithm>
#include <cstring>

namespace {

// A rate in packets per second times elapsed milliseconds is already in this unit, so refills need
// no division: 120 a second over 10 ms gives 1200, or 1.2 packets.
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
    // A record with no games, failures or lock counts as absent even if its host matches;
    // otherwise a blank entry would answer for host 0. For the same reason a record just made by
    // addressFor stays unfound until its games or failures are raised.
    for (std::size_t k = 0; k < lobby.addresses.size(); ++k) {
        const AddressRecord& a = lobby.addresses[k];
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
        // Records with games are never taken over, since lobbyLeave must find them again to count
        // the game out. Each connected game belongs to one address, so at most half the table can
        // be in that state and pick ends up valid.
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
    // The window is fixed, not sliding: the first failure after it runs out starts a new one at a
    // count of 1. With a limit of 10, the tenth wrong code inside one window sets the lock.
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

// Codes are compared as kCodeLength raw bytes, with no end byte. Lingering rooms are passed over,
// so they can be neither joined nor watched any more, and their code may be drawn again.
int roomWithCode(const Lobby& lobby, const char code[kCodeLength]) {
    for (std::size_t k = 0; k < lobby.rooms.size(); ++k) {
        const Room& r = lobby.rooms[k];
        if (r.live && std::memcmp(r.code, code, kCodeLength) == 0) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// A room neither live nor lingering for its watchers.
int freeRoom(const Lobby& lobby) {
    for (std::size_t k = 0; k < lobby.rooms.size(); ++k) {
        if (!lobby.rooms[k].live && !lobby.rooms[k].lingering) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// A code no live room has, or false when the source fails or keeps repeating.
bool freshCode(const Lobby& lobby, char code[kCodeLength]) {
    // The number of draws is bounded so that a source repeating itself cannot hold up the server.
    // When this returns false the buffer may still hold a code that is in use.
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

// Refills the game's bucket to `now` and takes one packet's cost from it:
// false, taking nothing, when it holds less.
bool chargePacket(Lobby* lobby, int slot, Millis now) {
    Game& g = lobby->games[slot];
    const std::int64_t perSecond = lobby->limits.packetsPerSecond;
    // A time earlier than the last one counts as no time passed, so it cannot drain the bucket.
    const Millis elapsed = std::max<Millis>(0, now - g.bucketAt);
    g.bucketAt = now;
    // The bucket is capped at one second's worth of packets. At 120 a second, an empty bucket
    // holds 600 after 5 ms and the packet is refused, but the 600 stay; 5 ms later it holds 1200,
    // and a packet leaves 200.
    g.bucket = std::min(perSecond * kPacketCost, g.bucket + elapsed * perSecond);
    if (g.bucket < kPacketCost) {
        return false;
    }
    g.bucket -= kPacketCost;
    return true;
}

// The one place refusals are counted. roomAsked returns its reason uncounted, and its callers pass
// it through here, so each refusal counts once.
Refusal refuse(Lobby* lobby, Refusal why) {
    countRefusal(lobby, why);
    return why;
}

// Zero is a valid room index, so a plain Game{} would seem to be in room 0; the three links must
// start at -1.
Game freshGame() {
    Game g{};
    g.room = -1;
    g.seat.room = -1;
    g.uploadsTo = -1;
    return g;
}

// The room whose record the game adds to: the one it hosts, live or
// lingering; -1 for none.
int uploadingTo(const Lobby& lobby, int slot) {
    // A guest gets -1 here, because the room's host is another slot. Only the host adds to the
    // record.
    const Game& g = lobby.games[slot];
    const int r = g.room >= 0 ? g.room : g.uploadsTo;
    return r >= 0 && lobby.rooms[r].host == slot ? r : -1;
}

// The game no longer adds to the record of the lingering room it hosted: it
// left, or took another room or a seat.
void letGoOfRecord(Lobby* lobby, int slot) {
    // With the host cleared, lobbyWatcherNext knows nothing more will come and closes the
    // watchers' stream once they have what the record holds.
    Game& g = lobby->games[slot];
    if (g.uploadsTo >= 0) {
        lobby->rooms[g.uploadsTo].host = -1;
        g.uploadsTo = -1;
    }
}

// In a room as a player, or seated at one as a watcher.
bool taken(const Game& g) {
    return g.room >= 0 || g.seat.room >= 0;
}

// The live room a join or a watch names: kNone and *room, or why not. A
// wrong code counts against the game's address.
Refusal roomAsked(Lobby* lobby, const Game& g, const JoinRoom& asked, Millis now, int* room) {
    if (taken(g)) {
        return Refusal::kAlreadyIn;
    }
    // The lock is checked before the code is looked up, so a locked address learns nothing about
    // it and adds no failures. The protocol also comes first: an outdated game is told so without
    // its code counting as wrong.
    if (lockedOut(*lobby, g.seen.host, now)) {
        return Refusal::kTooManyTries;
    }
    if (asked.protocol != kLobbyProtocol) {
        return Refusal::kVersion;
    }
    // A code that cannot be read is treated like one that matches no room, and counts as a failure
    // too.
    char code[kCodeLength];
    *room = readRoomCode(asked.code, code) ? roomWithCode(*lobby, code) : -1;
    if (*room < 0) {
        countFailure(lobby, g.seen.host, now);
        return Refusal::kNoSuchRoom;
    }
    return Refusal::kNone;
}

// Empties the room and its record together. The host's uploadsTo has to go as well, or a later
// letGoOfRecord would clear the host of whichever room used this index next. Seats are not
// touched, so no watcher may still point here.
void freeRoomAt(Lobby* lobby, int room) {
    const int host = lobby->rooms[room].host;
    if (host >= 0 && lobby->games[host].uploadsTo == room) {
        lobby->games[host].uploadsTo = -1;
    }
    lobby->rooms[room] = Room{};
    lobby->records[room] = MatchRecord{};
}

// The slot must hold a seat. The last watcher out of a lingering room frees it; a live room stays,
// even with nobody watching. The seat is reset last because its room index is needed until then.
void leaveSeat(Lobby* lobby, int slot) {
    Seat& seat = lobby->games[slot].seat;
    Room& room = lobby->rooms[seat.room];
    --room.watchers;
    --lobby->watchers;
    if (room.lingering && room.watchers == 0) {
        freeRoomAt(lobby, seat.room);
    }
    seat = Seat{-1, false, 0, false, false, 0};
}

// The record's bytes, allocated at the first upload and left untouched beyond
// what is written, so a short match costs its length only.
std::uint8_t* recordBytes(MatchRecord* record) {
    // The first kRelayMax bytes hold the match start, and the inputs follow at two bytes a tick.
    // The memory starts uninitialised, so readers must stay within startSize and ticks.
    if (!record->bytes) {
        record->bytes.reset(new std::uint8_t[kRecordBytes]);
    }
    return record->bytes.get();
}

// Adds inputs to the end of the record without ever rewriting a tick, so all watchers see the same
// match. A batch starting past the end would leave a gap and is refused; one wholly known already
// is accepted and changes nothing. The range check subtracts rather than adds, so a huge `from`
// cannot wrap round.
bool takeInputs(MatchRecord* record, const MatchInputs& in) {
    const bool valid =
        in.count >= 1 && in.count <= kMatchInputsMax && in.from <= kMatchTicksMax - in.count;
    if (!valid || record->over || in.from > record->ticks) {
        return false;
    }
    const std::uint32_t end = in.from + in.count;
    if (end > record->ticks) {
        // Only the part beyond the record is copied. With 100 ticks held, a batch from 98 with 5
        // ticks ends at 103: fresh is 3, and copying starts at the batch's entry 2.
        const std::uint32_t fresh = end - record->ticks;
        std::memcpy(recordBytes(record) + kRelayMax + std::size_t{record->ticks} * 2,
                    in.buttons[record->ticks - in.from], std::size_t{fresh} * 2);
        record->ticks = end;
    }
    return true;
}

// The start is taken once. An empty one is refused because a startSize of 0 means that none has
// arrived.
bool takeStart(MatchRecord* record, const RelayBytes& start) {
    if (record->startSize > 0 || start.size == 0 || start.size > kRelayMax) {
        return false;
    }
    std::memcpy(recordBytes(record), start.bytes, start.size);
    record->startSize = start.size;
    return true;
}

// Once over is set, takeInputs refuses everything, so the host's end must come after its last
// inputs. The tick count it reports is kept apart from the ticks recorded.
bool takeOver(MatchRecord* record, std::uint32_t ticks) {
    if (record->over || ticks > kMatchTicksMax) {
        return false;
    }
    record->over = true;
    record->overTicks = ticks;
    return true;
}

}  // namespace

LobbyLimits defaultLimits() {
    // A match sends 60 input packets a second each way, and a few reports.
    return LobbyLimits{256, 512, 4, 120, 10, 32};
}

// Sets every table to its full size, dropping any earlier state. There is a game for each slot the
// caller may use, a record for each room, and two addresses for each game, which addressFor relies
// on.
void lobbyInit(Lobby* lobby, const LobbyLimits& limits, int slots, RandomSource random) {
    lobby->limits = limits;
    lobby->random = random;
    lobby->rooms.assign(static_cast<std::size_t>(limits.rooms), Room{});
    lobby->records.clear();
    lobby->records.resize(lobby->rooms.size());
    lobby->games.assign(static_cast<std::size_t>(std::max(slots, limits.games)), freshGame());
    lobby->addresses.assign(2 * lobby->games.size(), AddressRecord{});
    lobby->counts = LobbyCounts{};
    lobby->watchers = 0;
}

// Takes a free slot into the lobby. A refused connection does not mark the slot connected, so a
// later lobbyLeave on it has nothing to give back.
Refusal lobbyConnect(Lobby* lobby, int slot, Endpoint seen, Millis now) {
    const auto connected = static_cast<int>(lobby->counts.connected);
    if (connected >= lobby->limits.games) {
        return refuse(lobby, Refusal::kServerFull);
    }
    AddressRecord& a = lobby->addresses[addressFor(lobby, seen.host, now)];
    if (a.games >= lobby->limits.gamesPerAddress) {
        return refuse(lobby, Refusal::kCrowded);
    }
    ++a.games;
    ++lobby->counts.connected;
    Game& g = lobby->games[slot];
    g = freshGame();
    g.connected = true;
    g.seen = seen;
    g.bucketAt = now;
    // The bucket starts full, allowing a burst of one second's packets straight away.
    g.bucket = lobby->limits.packetsPerSecond * kPacketCost;
    return Refusal::kNone;
}

Refusal lobbyOpen(Lobby* lobby, int slot, const OpenRoom& open, Millis now, int* room) {
    Game& g = lobby->games[slot];
    if (taken(g)) {
        return refuse(lobby, Refusal::kAlreadyIn);
    }
    if (open.protocol != kLobbyProtocol) {
        return refuse(lobby, Refusal::kVersion);
    }
    const int r = freeRoom(*lobby);
    char code[kCodeLength];
    if (r < 0 || !freshCode(*lobby, code)) {
        return refuse(lobby, Refusal::kServerFull);
    }
    // Done only once nothing can be refused any more, so a game whose request fails goes on
    // uploading to its old room. lobbyJoin and lobbyWatch keep the same order.
    letGoOfRecord(lobby, slot);
    Room& opened = lobby->rooms[r];
    opened = Room{};
    opened.live = true;
    opened.host = slot;
    opened.guest = -1;
    opened.openedAt = now;
    opened.version = open.version;
    std::memcpy(opened.code, code, kCodeLength);
    g.room = r;
    g.local = open.local;
    ++lobby->counts.opened;
    *room = r;
    return Refusal::kNone;
}

Refusal lobbyJoin(Lobby* lobby, int slot, const JoinRoom& join, Millis now, int* room) {
    Game& g = lobby->games[slot];
    int r = -1;
    const Refusal why = roomAsked(lobby, g, join, now, &r);
    if (why != Refusal::kNone) {
        return refuse(lobby, why);
    }
    Room& joined = lobby->rooms[r];
    // The code was right, so a full room or a differing game version does not count as a failure
    // against the address.
    if (joined.guest >= 0) {
        return refuse(lobby, Refusal::kRoomTaken);
    }
    if (!sameGameVersion(joined.version, join.version)) {
        return refuse(lobby, Refusal::kVersion);
    }
    letGoOfRecord(lobby, slot);
    joined.guest = slot;
    g.room = r;
    g.local = join.local;
    ++lobby->counts.joined;
    *room = r;
    return Refusal::kNone;
}

bool lobbyTakePacket(Lobby* lobby, int slot, Millis now) {
    if (!chargePacket(lobby, slot, now)) {
        ++lobby->counts.overRate;
        return false;
    }
    return true;
}

bool lobbyTakeUpload(Lobby* lobby, int slot, Millis now) {
    if (uploadingTo(*lobby, slot) < 0) {
        return lobbyTakePacket(lobby, slot, now);
    }
    // The result is ignored: a host's uploads always pass, yet they use up the allowance its other
    // packets share. A dropped batch would leave a gap, and takeInputs refuses whatever comes
    // after one.
    chargePacket(lobby, slot, now);
    return true;
}

int lobbyRelayTarget(const Lobby& lobby, int slot) {
    const int r = lobby.games[slot].room;
    if (r < 0 || lobby.rooms[r].guest < 0) {
        return -1;
    }
    const Room& room = lobby.rooms[r];
    return room.host == slot ? room.guest : room.host;
}

// Only the host's report counts, and only with a guest present; anything else is counted as
// unexpected and leaves *first unset. The room's flag makes roomsDirect count each room once,
// however often the report comes.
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

// Counts every packet, but returns true only for the first one relayed in a room.
bool lobbyRelayedOnce(Lobby* lobby, int slot) {
    ++lobby->counts.relayedPackets;
    const int r = lobby->games[slot].room;
    if (r < 0 || lobby->rooms[r].relayed) {
        return false;
    }
    lobby->rooms[r].relayed = true;
    ++lobby->counts.roomsRelayed;
    return true;
}

// Takes a game out of everything it is part of and returns the slot of the other player, or -1.
// *why is written only when the game was in a room.
int lobbyLeave(Lobby* lobby, int slot, Closing* why, Millis now) {
    Game& g = lobby->games[slot];
    if (!g.connected) {
        return -1;
    }
    int other = -1;
    if (g.room >= 0) {
        // The other player is read before lobbyClose, which may wipe the room.
        const Room& room = lobby->rooms[g.room];
        const bool host = room.host == slot;
        other = host ? room.guest : room.host;
        *why = host ? Closing::kHostLeft : Closing::kGuestLeft;
        lobbyClose(lobby, g.room, *why, now);
    }
    // Must follow lobbyClose, which can make the leaving host the uploader of a lingering room. In
    // the other order the room would keep a host that is gone, and its watchers would wait for an
    // end until the linger time ran out.
    letGoOfRecord(lobby, slot);
    if (g.seat.room >= 0) {
        leaveSeat(lobby, slot);
    }
    const int a = findAddress(*lobby, g.seen.host);
    if (a >= 0 && lobby->addresses[a].games > 0) {
        --lobby->addresses[a].games;
    }
    --lobby->counts.connected;
    g = freshGame();
    return other;
}

// Gives one room at a time, the lowest index first. The caller has to close it before asking
// again, or the same room comes back.
int lobbyExpired(const Lobby& lobby, Millis now) {
    for (std::size_t k = 0; k < lobby.rooms.size(); ++k) {
        const Room& r = lobby.rooms[k];
        if (r.live && r.guest < 0 && now - r.openedAt >= kRoomWait) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// Ends a live room; closing it twice does nothing. Both players are released at once. Without
// watchers the room and its record are freed here, otherwise they linger so that the watchers can
// catch up.
void lobbyClose(Lobby* lobby, int room, Closing why, Millis now) {
    Room& r = lobby->rooms[room];
    if (!r.live) {
        return;
    }
    lobby->games[r.host].room = -1;
    if (r.guest >= 0) {
        lobby->games[r.guest].room = -1;
    }
    ++lobby->counts.closed[static_cast<int>(why)];
    if (r.watchers == 0) {
        freeRoomAt(lobby, room);
        return;
    }
    r.live = false;
    r.guest = -1;
    // Set before the loop below, because leaveSeat frees a room only when it lingers. If the last
    // watcher leaves there, the freed room no longer lingers and the loop stops.
    r.lingering = true;
    r.closedFor = why;
    r.lingerSince = now;
    // The host of a match played may still hand on its end; one whose room
    // waited in vain has nothing to add.
    if (why == Closing::kExpired) {
        r.host = -1;
    } else {
        lobby->games[r.host].uploadsTo = room;
    }
    // Those already handed the match's end have all of it.
    for (std::size_t slot = 0; slot < lobby->games.size() && r.lingering; ++slot) {
        const Seat& seat = lobby->games[slot].seat;
        if (seat.room == room && seat.endSent) {
            leaveSeat(lobby, static_cast<int>(slot));
        }
    }
}

int lobbyLiveRooms(const Lobby& lobby) {
    return static_cast<int>(std::count_if(lobby.rooms.begin(), lobby.rooms.end(),
                                          [](const Room& r) { return r.live; }));
}

Refusal lobbyWatch(Lobby* lobby, int slot, const JoinRoom& watch, Millis now, int* room) {
    Game& g = lobby->games[slot];
    int r = -1;
    const Refusal why = roomAsked(lobby, g, watch, now, &r);
    if (why != Refusal::kNone) {
        return refuse(lobby, why);
    }
    Room& watched = lobby->rooms[r];
    if (!sameGameVersion(watched.version, watch.version)) {
        return refuse(lobby, Refusal::kVersion);
    }
    if (watched.watchers >= lobby->limits.watchersPerMatch) {
        return refuse(lobby, Refusal::kNoSeat);
    }
    letGoOfRecord(lobby, slot);
    ++watched.watchers;
    // A new seat has been sent nothing, so someone arriving mid-match gets the record from its
    // start and then catches up.
    g.seat = Seat{r, false, 0, false, false, 0};
    ++lobby->watchers;
    ++lobby->counts.seated;
    *room = r;
    return Refusal::kNone;
}

int lobbyWatching(const Lobby& lobby, int slot) {
    return lobby.games[slot].seat.room;
}

bool lobbyUpload(Lobby* lobby, int slot, const Message& upload, Millis now) {
    const int r = uploadingTo(*lobby, slot);
    if (r < 0) {
        ++lobby->counts.unexpected;
        return false;
    }
    MatchRecord* record = &lobby->records[r];
    bool took = false;
    switch (upload.kind) {
        case MessageKind::kMatchStart:
            took = takeStart(record, upload.relay);
            break;
        case MessageKind::kMatchInputs:
            took = takeInputs(record, upload.inputs);
            break;
        case MessageKind::kMatchOver:
            took = takeOver(record, upload.ticks);
            break;
        default:
            ++lobby->counts.unexpected;
            return false;
    }
    lobby->counts.uploadsDropped += took ? 0 : 1;
    // Each accepted upload restarts the linger time, so a host still handing over the match is not
    // cut off.
    if (took && lobby->rooms[r].lingering) {
        lobby->rooms[r].lingerSince = now;
    }
    return took;
}

// Picks the next message for a watcher: the start, then inputs in order, then the end. It changes
// nothing; only lobbyWatcherSent moves the seat on, so a message that could not be sent is offered
// again.
bool lobbyWatcherNext(const Lobby& lobby, int slot, Message* out) {
    const Seat& seat = lobby.games[slot].seat;
    if (seat.room < 0 || seat.endSent) {
        return false;
    }
    const MatchRecord& record = lobby.records[seat.room];
    if (!seat.startSent && record.startSize > 0) {
        out->kind = MessageKind::kMatchStart;
        out->relay.size = record.startSize;
        std::memcpy(out->relay.bytes, record.bytes.get(), record.startSize);
        return true;
    }
    // Inputs wait for the start. With 100 ticks recorded and 98 sent, this batch starts at 98 and
    // holds 2; a watcher far behind gets kMatchInputsMax at a time.
    if (seat.startSent && seat.ticksSent < record.ticks) {
        const std::uint32_t count =
            std::min<std::uint32_t>(record.ticks - seat.ticksSent, kMatchInputsMax);
        out->kind = MessageKind::kMatchInputs;
        out->inputs.from = seat.ticksSent;
        out->inputs.count = static_cast<std::uint16_t>(count);
        std::memcpy(out->inputs.buttons,
                    record.bytes.get() + kRelayMax + std::size_t{seat.ticksSent} * 2,
                    std::size_t{count} * 2);
        return true;
    }
    if (record.over) {
        out->kind = MessageKind::kMatchOver;
        out->ticks = record.overTicks;
        return true;
    }
    const Room& room = lobby.rooms[seat.room];
    // While the lingering room still has a host, more uploads may come, so the watcher is told
    // nothing yet.
    if (room.lingering && room.host < 0) {
        out->kind = MessageKind::kClosed;
        out->closed = room.closedFor;
        return true;
    }
    return false;
}

void lobbyWatcherSent(Lobby* lobby, int slot, const Message& sent) {
    Seat& seat = lobby->games[slot].seat;
    if (seat.room < 0) {
        return;
    }
    seat.stuck = false;
    switch (sent.kind) {
        case MessageKind::kMatchStart:
            seat.startSent = true;
            break;
        case MessageKind::kMatchInputs:
            // Set to the end of the batch rather than added to, so reporting the same batch twice
            // does no harm.
            seat.ticksSent = sent.inputs.from + sent.inputs.count;
            break;
        case MessageKind::kMatchOver:
        case MessageKind::kClosed:
            seat.endSent = true;
            // In a live room the watcher keeps its seat after the end, and lobbyClose removes it
            // later. In a lingering room it leaves now, which may free the room.
            if (lobby->rooms[seat.room].lingering) {
                leaveSeat(lobby, slot);
            }
            break;
        default:
            break;
    }
}

int lobbyLingerOver(const Lobby& lobby, Millis now) {
    for (std::size_t k = 0; k < lobby.rooms.size(); ++k) {
        const Room& r = lobby.rooms[k];
        if (r.lingering && now - r.lingerSince >= kLingerMax) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// Frees a lingering room even if watchers remain. Their seats are cleared directly because
// leaveSeat would free the room at the last one. The players' own links are not reset, so a live
// room has to go through lobbyClose.
void lobbyFreeRoom(Lobby* lobby, int room) {
    for (Game& g : lobby->games) {
        if (g.seat.room == room) {
            g.seat = Seat{-1, false, 0, false, false, 0};
            --lobby->watchers;
        }
    }
    freeRoomAt(lobby, room);
}

int lobbyWatchers(const Lobby& lobby) {
    return lobby.watchers;
}

// Adds up the bytes written, not the size allocated: a start of 200 bytes and 600 ticks count as
// 1400.
std::size_t lobbyRecordBytes(const Lobby& lobby) {
    std::size_t held = 0;
    for (const MatchRecord& r : lobby.records) {
        held += r.startSize + std::size_t{r.ticks} * 2;
    }
    return held;
}
