#include "server/watchers.h"

#include "meet/reasons.h"
#include "server/games.h"
#include "server/tell.h"

namespace {

// A closed room's time for its watchers is up: those still behind hear it
// closed, whatever they lack, and its slot and record are freed.
void freeLingering(Server* server, Millis now) {
    Lobby* lobby = &server->lobby;
    for (int room = lobbyLingerOver(*lobby, now); room >= 0; room = lobbyLingerOver(*lobby, now)) {
        int behind = 0;
        std::uint32_t host = 0;  // a watcher's address: they kept it
        for (std::size_t slot = 0; slot < lobby->games.size(); ++slot) {
            if (lobby->games[slot].seat.room == room) {
                sendClosed(server, static_cast<int>(slot), lobby->rooms[room].closedFor);
                host = slotHost(*server, static_cast<int>(slot));
                ++behind;
            }
        }
        char detail[48];
        std::snprintf(detail, sizeof detail, "%d behind", behind);
        logRoom(server, host, "record dropped: watchers ", room, detail);
        lobbyFreeRoom(lobby, room);
    }
}

// Whether the watcher's queue takes one more message: ENet's commands queued
// or in flight for it, or its WebSocket outbox.
bool watcherTakes(const Server& server, int slot) {
    if (onWebSocket(server, slot)) {
        const WsGame& g = server.web.games[slot - server.enetSlots];
        return g.used && !g.killed && !g.closing && g.outbox.count < kWatcherQueueMax;
    }
    return enetQueueBelow(server.enet, slot, kWatcherQueueMax);
}

// A watcher that took nothing for kUnreadMax while it lacked something: it
// leaves the lobby now, its transport closes behind.
void dropWatcher(Server* server, int slot) {
    serverWatcherUnread(server, slot);
    serverGameLeft(server, slot);
    if (onWebSocket(*server, slot)) {
        ++server->web.counts.wsUnread;
        wsKill(&server->web.games[slot - server->enetSlots]);
    } else {
        enetDrop(&server->enet, slot);
    }
}

// Hands the watcher in `slot` what it lacks, as far as its queue takes.
void handOnTo(Server* server, int slot, Millis now) {
    if (onWebSocket(*server, slot) && server->web.games[slot - server->enetSlots].killed) {
        return;  // being closed: it leaves with its connection
    }
    Lobby* lobby = &server->lobby;
    Message m;
    bool lacks = lobbyWatcherNext(*lobby, slot, &m);
    bool took = false;
    while (lacks && watcherTakes(*server, slot)) {
        std::uint8_t bytes[kMessageMax];
        const std::size_t size = writeMessage(m, bytes);
        if (size == 0 ||
            !sendToSlot(server, slot, bytes, size, 0, ENET_PACKET_FLAG_RELIABLE, Urgency::kRelay)) {
            break;
        }
        lobbyWatcherSent(lobby, slot, m);
        took = true;
        lacks = lobbyWatcherNext(*lobby, slot, &m);
    }
    Seat& seat = lobby->games[slot].seat;
    if (!lacks || took || seat.room < 0) {
        seat.stuck = false;
        return;
    }
    if (!seat.stuck) {
        seat.stuck = true;
        seat.stuckSince = now;
    } else if (now - seat.stuckSince >= kUnreadMax) {
        dropWatcher(server, slot);
    }
}

}  // namespace

void serverWatcherUnread(Server* server, int slot) {
    ++server->lobby.counts.watchersUnread;
    char who[48];
    describeSlot(*server, slot, who, sizeof who);
    logFrom(server, slotHost(*server, slot), "dropped watcher %s: %s%s", who, "reads nothing", "");
}

void serverHandOn(Server* server, Millis now) {
    Lobby* lobby = &server->lobby;
    if (lobbyWatchers(*lobby) == 0) {
        return;
    }
    for (std::size_t slot = 0; slot < lobby->games.size(); ++slot) {
        if (lobby->games[slot].seat.room >= 0) {
            handOnTo(server, static_cast<int>(slot), now);
        }
    }
}

void serverCloseExpired(Server* server, Millis now) {
    for (int room = lobbyExpired(server->lobby, now); room >= 0;
         room = lobbyExpired(server->lobby, now)) {
        const int host = server->lobby.rooms[room].host;
        sendClosed(server, host, Closing::kExpired);
        logRoom(server, slotHost(*server, host), "closed: ", room,
                closingWords(Closing::kExpired).logged);
        lobbyClose(&server->lobby, room, Closing::kExpired, now);
    }
    freeLingering(server, now);
}
