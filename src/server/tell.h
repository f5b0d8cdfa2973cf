#pragma once
// How the server tells a game something, on whichever transport it came by,
// and writes the line of what happened to its log.

#include <cstddef>
#include <cstdint>

#include "server/server.h"

// Whether the game in `slot` is on a WebSocket.
bool onWebSocket(const Server& server, int slot);

// Who the game in `slot` is, for the log: its address and port, UDP or TCP.
void describeSlot(const Server& server, int slot, char* text, std::size_t size);

// The address of the game in `slot` (network order), whose budget its lines
// are charged to.
std::uint32_t slotHost(const Server& server, int slot);

// One line of the log: `format` with three texts. As it is, for the server's
// own lines; logFrom for a line a game made happen, charged to its address
// (log_budget.h) and held back past its budget.
void logLine(const Server& server, const char* format, const char* a, const char* b, const char* c);
void logFrom(Server* server, std::uint32_t host, const char* format, const char* a, const char* b,
             const char* c);
void logRoom(Server* server, std::uint32_t host, const char* what, int room, const char* detail);
void logRoomBy(Server* server, const char* what, int room, int slot);

// Hands bytes to the game in `slot`, on ENet on `channel` with `flags`;
// false when they were dropped.
bool sendToSlot(Server* server, int slot, const std::uint8_t* bytes, std::size_t size,
                std::uint8_t channel, std::uint32_t flags, Urgency urgency);

// The lobby's own answers, reliably.
void sendMessage(Server* server, int slot, const Message& message);
void sendRefusal(Server* server, int slot, Refusal why);  // logged
void sendClosed(Server* server, int slot, Closing why);
void sendCode(Server* server, int slot, MessageKind kind, int room);  // kOpened or kWatching
void sendWatchers(Server* server, int slot, const Room& room);        // how many watch

// The players of a live room hear how many watch it now.
void tellWatchers(Server* server, int room);
