/*
 * Turns what the server decides into bytes for one game and lines for the log. The slot number
 * alone picks the transport: those below enetSlots belong to ENet, the rest to web.games. The
 * lobby's answers are filled in as a Message, encoded by sendMessage and passed to sendToSlot,
 * which picks the transport. Lines a game caused go through logFrom, which charges an address
 * before logLine writes.
 */
#include "server/tell.h"

#include <cstring>

#include "meet/reasons.h"

namespace {

// "a.b.c.d:port" of an ENet address (host in network order).
void formatEndpoint(const Endpoint& e, char* text, std::size_t size) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&e.host);
    std::snprintf(text, size, "%u.%u.%u.%u:%u", b[0], b[1], b[2], b[3], e.port);
}

}  // namespace

void logLine(const Server& server, const char* format, const char* a, const char* b,
             const char* c) {
    if (server.log == nullptr) {
        return;
    }
    std::fprintf(server.log, format, a, b, c);
    std::fputc('\n', server.log);
    std::fflush(server.log);
}

void logFrom(Server* server, std::uint32_t host, const char* format, const char* a, const char* b,
             const char* c) {
    logBudgetsSweep(&server->logBudgets, clockNow(), server->log);
    // The port plays no part, so games behind one address share a budget; a line past it is not
    // written, and the caller is not told.
    if (logBudgetTake(&server->logBudgets, host)) {
        logLine(*server, format, a, b, c);
    }
}

std::uint32_t slotHost(const Server& server, int slot) {
    return onWebSocket(server, slot) ? server.web.games[slot - server.enetSlots].from.host
                                     : enetEndpoint(server.enet, slot).host;
}

bool onWebSocket(const Server& server, int slot) {
    // With 32 ENet slots, slot 35 is web.games[3].
    return slot >= server.enetSlots;
}

// Who the game in `slot` is, for the log: its address and port, UDP or TCP.
void describeSlot(const Server& server, int slot, char* text, std::size_t size) {
    if (!onWebSocket(server, slot)) {
        formatEndpoint(enetEndpoint(server.enet, slot), text, size);
        return;
    }
    char where[32];
    formatEndpoint(server.web.games[slot - server.enetSlots].from, where, sizeof where);
    std::snprintf(text, size, "%s (websocket)", where);
}

// Hands bytes to the game in `slot` on whichever transport it came by; false
// when they were dropped.
bool sendToSlot(Server* server, int slot, const std::uint8_t* bytes, std::size_t size,
                std::uint8_t channel, std::uint32_t flags, Urgency urgency) {
    if (onWebSocket(*server, slot)) {
        // Channel and flags mean something to ENet alone, and urgency to the WebSocket side alone,
        // so each branch leaves out the other's.
        return webQueue(&server->web, slot - server->enetSlots, bytes, size, urgency);
    }
    return enetSend(&server->enet, slot, bytes, size, channel, flags);
}

void sendMessage(Server* server, int slot, const Message& message) {
    std::uint8_t bytes[kMessageMax];
    const std::size_t size = writeMessage(message, bytes);
    if (size > 0) {
        sendToSlot(server, slot, bytes, size, 0, ENET_PACKET_FLAG_RELIABLE, Urgency::kReply);
    }
}

void sendRefusal(Server* server, int slot, Refusal why) {
    Message m{};
    m.kind = MessageKind::kRefused;
    m.refused = why;
    sendMessage(server, slot, m);
    char who[48];
    describeSlot(*server, slot, who, sizeof who);
    logFrom(server, slotHost(*server, slot), "refused %s: %s%s", who, refusalWords(why).logged, "");
}

void sendClosed(Server* server, int slot, Closing why) {
    Message m{};
    m.kind = MessageKind::kClosed;
    m.closed = why;
    sendMessage(server, slot, m);
}

void logRoom(Server* server, std::uint32_t host, const char* what, int room, const char* detail) {
    char code[kCodeLength + 1] = {};
    // The code is copied by length, without a terminator; the zeroed extra byte of the buffer ends
    // it for %s.
    std::memcpy(code, server->lobby.rooms[room].code, kCodeLength);
    // No space stands between the last two texts: one of them brings its own, as the " by " of
    // logRoomBy does.
    logFrom(server, host, "room %s %s%s", code, what, detail);
}

void logRoomBy(Server* server, const char* what, int room, int slot) {
    char who[56] = " by ";
    // Written over the terminator that follows the four characters of " by ", so both read as one
    // text.
    describeSlot(*server, slot, who + 4, sizeof who - 4);
    logRoom(server, slotHost(*server, slot), what, room, who);
}

// kOpened or kWatching: the room's code, as the lobby keeps it.
void sendCode(Server* server, int slot, MessageKind kind, int room) {
    Message m{};
    m.kind = kind;
    std::memcpy(m.code, server->lobby.rooms[room].code, kCodeLength);
    sendMessage(server, slot, m);
}

// How many watch, to one player of the room.
void sendWatchers(Server* server, int slot, const Room& room) {
    Message m{};
    m.kind = MessageKind::kWatchers;
    m.watchers = static_cast<std::uint16_t>(room.watchers);
    sendMessage(server, slot, m);
}

// The players of a live room hear how many watch it now.
void tellWatchers(Server* server, int room) {
    const Room& r = server->lobby.rooms[room];
    if (!r.live || server->stopping) {
        return;
    }
    sendWatchers(server, r.host, r);
    // A negative guest means the seat is empty, and only the host is told.
    if (r.guest >= 0) {
        sendWatchers(server, r.guest, r);
    }
}
