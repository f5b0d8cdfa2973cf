// What games on WebSockets send the lobby server is untrusted: the input is a
// run of deliveries, each for one of a few games, with its framing (first,
// final, binary) and its bytes, taken as the server's loop takes them, minus
// the socket: pieces joined into messages (wsTakePiece), whole messages
// handed to the lobby and relayed (serverTakeWebSocketMessage), watchers
// handed what they lack of a room's record (serverHandOn); games come,
// go, have their outboxes written or left unread, and the clocks closing
// silent and unread games run. Everything the server queues for a game must
// read as a lobby message, every outbox stay within its bounds, and the
// rooms stay consistent.
//
// A record: [game][how][size][size bytes]; `how` holds the framing bits and
// what happens after (see below). A size past the input's end takes the rest.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lobby_fuzz.h"
#include "platform/clock.h"
#include "server/games.h"
#include "server/server.h"

namespace {

constexpr int kGames = 4;
constexpr std::uint8_t kFirst = 1;
constexpr std::uint8_t kFinal = 2;
constexpr std::uint8_t kBinary = 4;
constexpr std::uint8_t kWrite = 8;    // the game's outbox is written out after
constexpr std::uint8_t kGoes = 16;    // the game's connection closes after
constexpr std::uint8_t kLater = 32;   // a second passes after
constexpr std::uint8_t kClocks = 64;  // the silent and unread checks run after

void writeOut(Server* server, int game) {
    WsGame* g = &server->web.games[game];
    static std::uint8_t bytes[kMessageMax];
    for (std::size_t size = wsNext(g, bytes, clockNow()); size > 0;
         size = wsNext(g, bytes, clockNow())) {
        static Message m;
        check(size <= kMessageMax);
        check(readMessage(bytes, size, &m) == Malformed::kNone);
    }
}

void checkServer(const Server& server) {
    const Lobby& lobby = server.lobby;
    check(lobbyLiveRooms(lobby) <= lobby.limits.rooms);
    for (int game = 0; game < kGames; ++game) {
        const WsGame& g = server.web.games[game];
        check(g.outbox.used <= kOutboxBytes && g.incomingSize <= kMessageMax);
        check(g.used || !lobby.games[game].connected);
        const int to = lobbyRelayTarget(lobby, game);
        check(to < 0 || lobbyRelayTarget(lobby, to) == game);
    }
}

void deliver(Server* server, std::uint8_t which, std::uint8_t how, const std::uint8_t* bytes,
             std::size_t size) {
    const int game = which % kGames;
    WsGame& g = server->web.games[game];
    if (!g.used) {
        check(serverWebSocketCame(server, nullptr, Endpoint{1u + which % 2u, 40000}) >= 0);
    }
    const WsPiece piece = wsTakePiece(&g, bytes, size, (how & kFirst) != 0, (how & kFinal) != 0,
                                      (how & kBinary) != 0);
    if (piece == WsPiece::kWhole) {
        serverTakeWebSocketMessage(server, game);
        serverHandOn(server, clockNow());
    } else if (piece != WsPiece::kMore) {
        serverWebSocketWent(server, game);  // the loop closes it
    }
    if ((how & kWrite) != 0) {
        writeOut(server, game);
    }
    if ((how & kGoes) != 0) {
        serverWebSocketWent(server, game);
    }
    if ((how & kLater) != 0) {
        clockSleep(1000);
    }
    if ((how & kClocks) != 0) {
        serverCheckWebSockets(server, clockNow());
        for (int k = 0; k < kGames; ++k) {
            if (server->web.games[k].killed) {
                serverWebSocketWent(server, k);
            }
        }
    }
    checkServer(*server);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Server* server = nullptr;
    static std::uint8_t codes = 0;
    static int inputs = 0;
    if (server == nullptr) {
        clockUseVirtual();
        server = new Server{};
    }
    if (inputs++ % 1000 == 0) {
        // Every game on a WebSocket, none on ENet: no socket at all.
        serverInitTables(server, LobbyLimits{2, kGames, 3, 50, 3, 2}, 0,
                         RandomSource{countingFill, &codes}, nullptr);
    }
    for (int game = 0; game < kGames; ++game) {
        serverWebSocketWent(server, game);
    }
    std::size_t at = 0;
    while (at + 3 <= size) {
        const std::uint8_t which = data[at];
        const std::uint8_t how = data[at + 1];
        const std::size_t length = std::min<std::size_t>(data[at + 2], size - at - 3);
        deliver(server, which, how, data + at + 3, length);
        at += 3 + length;
    }
    return 0;
}
