/*
 * Takes what either transport reports into the lobby and sends the lobby's verdicts back out. Both
 * transports share one numbering: ENet peers hold the first enetSlots lobby slots and WebSocket
 * game k holds enetSlots + k, so past the entry points the code works on a slot alone. A message
 * enters by serverTakeMessage, which checks connection and rate, parses, then dispatches by kind;
 * opening, joining and watching ask the lobby first and answer with a refusal or a result. Relays
 * forward the raw bytes instead of the parsed message. Departures from both transports meet in
 * serverGameLeft.
 */
#include "server/games.h"

#include <cstring>

#include "meet/reasons.h"
#include "server/tell.h"
#include "server/watchers.h"

namespace {

void takeOpen(Server* server, int slot, const OpenRoom& open) {
    int room = -1;
    const Refusal why = lobbyOpen(&server->lobby, slot, open, clockNow(), &room);
    // room is meaningful only past this check; a refusal must return before it is used as an index
    // or a code.
    if (why != Refusal::kNone) {
        sendRefusal(server, slot, why);
        return;
    }
    sendCode(server, slot, MessageKind::kOpened, room);
    logRoomBy(server, "opened", room, slot);
}

void takeWatch(Server* server, int slot, const JoinRoom& watch) {
    int room = -1;
    const Refusal why = lobbyWatch(&server->lobby, slot, watch, clockNow(), &room);
    if (why != Refusal::kNone) {
        sendRefusal(server, slot, why);
        return;
    }
    sendCode(server, slot, MessageKind::kWatching, room);
    logRoomBy(server, "watched", room, slot);
    // Told after lobbyWatch has seated the watcher, so the new one is included.
    tellWatchers(server, room);
}

// Each game of the room learns where the other is. A game on a WebSocket was
// seen at port 0: the other reaches it only through the relay.
void sendPeers(Server* server, const Room& room) {
    // slots[k] is the receiver and slots[1 - k] the game described: k = 0 tells the host about the
    // guest, k = 1 the guest about the host. Both must be seated, so this runs only after a
    // successful join.
    const int slots[2] = {room.host, room.guest};
    for (int k = 0; k < 2; ++k) {
        const Game& other = server->lobby.games[slots[1 - k]];
        Message m{};
        m.kind = MessageKind::kPeer;
        // The third address is the receiver's own, as the server saw it.
        m.peer = PeerAddresses{other.seen, other.local, server->lobby.games[slots[k]].seen};
        sendMessage(server, slots[k], m);
    }
}

void takeJoin(Server* server, int slot, const JoinRoom& join) {
    int room = -1;
    const Refusal why = lobbyJoin(&server->lobby, slot, join, clockNow(), &room);
    if (why != Refusal::kNone) {
        sendRefusal(server, slot, why);
        return;
    }
    const Room& joined = server->lobby.rooms[room];
    // The joiner gets no success code of its own as in takeOpen and takeWatch: the peer message,
    // sent to host and guest alike, is its answer.
    sendPeers(server, joined);
    // Watchers seated before the guest came.
    if (joined.watchers > 0) {
        // Sent to the guest alone, since takeWatch already called tellWatchers as each watcher was
        // seated.
        sendWatchers(server, slot, joined);
    }
    logRoomBy(server, "joined", room, slot);
}

// The game's packet goes on to the other game, only the first byte changed:
// on ENet with the channel and delivery it came with, or for a WebSocket's,
// as its kind asks; to a WebSocket in order, as everything there goes.
void takeRelay(Server* server, int slot, const std::uint8_t* bytes, std::size_t size,
               MessageKind kind, Delivery delivery) {
    // Negative when there is no game to relay to; the packet is then counted and dropped, and its
    // sender is not told.
    const int to = lobbyRelayTarget(server->lobby, slot);
    if (to < 0) {
        ++server->lobby.counts.unexpected;
        return;
    }
    // Only an ENet slot may be asked for its ENet backlog: a WebSocket's slot lies beyond ENet's
    // peers. The check comes before the copy, so a packet that would be dropped costs little.
    if (!onWebSocket(*server, to) && enetBacklogFull(server->enet, to)) {
        ++server->lobby.counts.backlog;
        return;
    }
    // webGameSaid passes zeros for channel and flags, to be filled in here. delivery is a copy, so
    // the caller's stays as it was.
    if (delivery.byKind) {
        const bool quick = kind == MessageKind::kRelayQuick;
        delivery.channel = quick ? kInputChannel : 0;
        delivery.flags = quick ? ENET_PACKET_FLAG_UNSEQUENCED : ENET_PACKET_FLAG_RELIABLE;
    }
    // size must be from 1 to kMessageMax. Nothing here checks it: the bytes have come through
    // readMessage in serverTakeMessage before this is called.
    std::uint8_t relayed[kMessageMax];
    std::memcpy(relayed, bytes, size);
    relayed[0] = static_cast<std::uint8_t>(MessageKind::kRelayed);
    // Only the two delivery flags pass the mask. A received packet's flags can hold others that
    // concern its own memory, such as ENET_PACKET_FLAG_NO_ALLOCATE, which must not carry over to a
    // new packet built from this stack buffer.
    if (!sendToSlot(server, to, relayed, size, delivery.channel,
                    delivery.flags & (ENET_PACKET_FLAG_RELIABLE | ENET_PACKET_FLAG_UNSEQUENCED),
                    Urgency::kRelay)) {
        ++server->lobby.counts.backlog;
        return;
    }
    if (lobbyRelayedOnce(&server->lobby, slot)) {
        logRoom(server, slotHost(*server, slot), "relayed", server->lobby.games[to].room, "");
    }
}

void takeDirect(Server* server, int slot) {
    // Starts false, so the log line appears only when lobbyDirect reports this as the first time.
    bool first = false;
    const int room = lobbyDirect(&server->lobby, slot, &first);
    if (room >= 0 && first) {
        logRoom(server, slotHost(*server, slot), "direct", room, "");
    }
}

// A game on ENet came; one turned away hears why before it is let go.
void takeConnect(Server* server, int slot) {
    enetWelcome(&server->enet, slot, clockNow());
    const Refusal why =
        lobbyConnect(&server->lobby, slot, enetEndpoint(server->enet, slot), clockNow());
    if (why != Refusal::kNone) {
        sendRefusal(server, slot, why);
        // The refusal may still be queued here. enetTurnAway disconnects once the queue is sent,
        // where enetDrop would not wait for it.
        enetTurnAway(&server->enet, slot);
    }
}

// The WebSocket game's slot of the lobby connects, seen at port 0: it is
// reached only through the server.
void webGameCame(Server* server, int game) {
    // With 64 ENet slots, WebSocket game 3 has lobby slot 67. Every call that passes between a
    // WsGame index and the lobby must add this offset.
    const int slot = server->enetSlots + game;
    const Refusal why = lobbyConnect(&server->lobby, slot,
                                     Endpoint{server->web.games[game].from.host, 0}, clockNow());
    if (why != Refusal::kNone) {
        sendRefusal(server, slot, why);
        wsCloseWhenTold(&server->web.games[game]);
    }
}

// A whole message from a WebSocket game; what it relayed to a game on ENet
// goes at once, not at the next tick.
void webGameSaid(Server* server, int game, const std::uint8_t* bytes, std::size_t size) {
    serverTakeMessage(server, server->enetSlots + game, bytes, size, Delivery{true, 0, 0});
    enetFlush(&server->enet);
}

// The TCP side's games, as its WebListener hands them on.
void webCame(void* owner, int game) {
    // owner is the Server that serverWebListener put in the listener; the other callbacks cast it
    // back the same way.
    webGameCame(static_cast<Server*>(owner), game);
}

void webSaid(void* owner, int game, const std::uint8_t* bytes, std::size_t size) {
    webGameSaid(static_cast<Server*>(owner), game, bytes, size);
}

// A message over kMessageMax is dropped as too long; its game is closed.
void webOversized(void* owner, int) {
    ++static_cast<Server*>(owner)->lobby.counts.malformed[static_cast<int>(Malformed::kLength)];
}

void webWent(void* owner, int game) {
    auto* server = static_cast<Server*>(owner);
    // Undoes the lobby's side only; the WsGame is not touched here.
    serverGameLeft(server, server->enetSlots + game);
}

std::size_t webMetrics(const void* owner, char* out, std::size_t size) {
    return serverWriteMetrics(*static_cast<const Server*>(owner), out, size);
}

}  // namespace

void serverTakeMessage(Server* server, int slot, const std::uint8_t* bytes, std::size_t size,
                       Delivery delivery) {
    Lobby* lobby = &server->lobby;
    // The kind is peeked before parsing because the rate check below depends on it. An empty
    // message has no first byte to read and counts as kind 0.
    const auto kind = static_cast<MessageKind>(size > 0 ? bytes[0] : 0);
    const bool upload = kind == MessageKind::kMatchStart || kind == MessageKind::kMatchInputs ||
                        kind == MessageKind::kMatchOver;
    // Uploads of a match are charged to their own allowance, so they do not use up that of
    // ordinary packets. The charge comes before parsing, so malformed messages count against the
    // rate too. A slot that is not connected is charged nothing.
    if (!lobby->games[slot].connected || !(upload ? lobbyTakeUpload(lobby, slot, clockNow())
                                                  : lobbyTakePacket(lobby, slot, clockNow()))) {
        return;
    }
    Message m;
    const Malformed why = readMessage(bytes, size, &m);
    if (why != Malformed::kNone) {
        ++lobby->counts.malformed[static_cast<int>(why)];
        return;
    }
    // A watcher has nothing more to say once seated.
    if (lobbyWatching(*lobby, slot) >= 0 && m.kind != MessageKind::kWatch) {
        // A repeated kWatch does not end here: it goes on to lobbyWatch, which decides.
        ++lobby->counts.unexpected;
        return;
    }
    switch (m.kind) {
        case MessageKind::kOpen:
            takeOpen(server, slot, m.open);
            break;
        case MessageKind::kJoin:
            takeJoin(server, slot, m.join);
            break;
        case MessageKind::kRelay:
        case MessageKind::kRelayQuick:
            takeRelay(server, slot, bytes, size, m.kind, delivery);
            break;
        case MessageKind::kDirect:
            takeDirect(server, slot);
            break;
        case MessageKind::kWatch:
            takeWatch(server, slot, m.join);
            break;
        case MessageKind::kMatchStart:
        case MessageKind::kMatchInputs:
        case MessageKind::kMatchOver:
            lobbyUpload(lobby, slot, m, clockNow());  // handed on by the next pass
            break;
        default:
            ++lobby->counts.unexpected;  // only the server sends the others
            break;
    }
}

void serverGameLeft(Server* server, int slot) {
    // Room, watched room and code are all read before lobbyLeave, after which the slot can no
    // longer be relied on to name them.
    const int room = server->lobby.games[slot].room;
    const int watched = lobbyWatching(server->lobby, slot);
    // Zeroed and one byte longer than the code, so the copied characters end in a terminator for
    // the log's %s.
    char code[kCodeLength + 1] = {};
    if (room >= 0) {
        std::memcpy(code, server->lobby.rooms[room].code, kCodeLength);
    }
    Closing why = Closing::kHostLeft;
    const int other = lobbyLeave(&server->lobby, slot, &why, clockNow());
    // While the server is stopping, the other game is not sent this closing.
    if (other >= 0 && !server->stopping) {
        sendClosed(server, other, why);
    }
    if (room >= 0) {
        logFrom(server, slotHost(*server, slot), "room %s closed: %s%s", code,
                closingWords(why).logged, "");
    }
    if (watched >= 0) {
        // Comes after lobbyLeave, so the one who left is no longer among those watching.
        tellWatchers(server, watched);
    }
}

int serverWebSocketCame(Server* server, lws* wsi, Endpoint from) {
    const int game = webTakeGame(&server->web, wsi, from);
    if (game >= 0) {
        webGameCame(server, game);
    }
    return game;
}

void serverTakeEnetEvent(Server* server, const ENetEvent& e) {
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            takeConnect(server, enetSlotOf(server->enet, e.peer));
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            // Marked before the message is judged: even one that is malformed or over the rate
            // ends the wait that serverCheckEnetGames watches.
            enetHeard(&server->enet, enetSlotOf(server->enet, e.peer));
            serverTakeMessage(server, enetSlotOf(server->enet, e.peer), e.packet->data,
                              e.packet->dataLength, Delivery{false, e.channelID, e.packet->flags});
            // ENet leaves a received packet to its receiver to free. serverTakeMessage reads
            // straight from its data, so it is destroyed only after that returns; a relay has made
            // its own copy by then.
            enet_packet_destroy(e.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT: {
            // ENet's silence, which comes first for a watcher that stops
            // acknowledging, drops it as the seat's own check would.
            const int slot = enetSlotOf(server->enet, e.peer);
            if (server->lobby.games[slot].seat.room >= 0 && server->lobby.games[slot].seat.stuck) {
                // Must come before serverGameLeft, which frees the seat this looks at.
                serverWatcherUnread(server, slot);
            }
            serverGameLeft(server, slot);
            break;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
    }
}

WebListener serverWebListener(Server* server) {
    // The values follow the order of WebListener's fields. The listener keeps the bare pointer, so
    // the Server must outlive it and stay where it is.
    return WebListener{server, webCame, webSaid, webOversized, webWent, webMetrics};
}

void serverTakeWebSocketMessage(Server* server, int game) {
    const WsGame& g = server->web.games[game];
    webGameSaid(server, game, g.incoming, g.incomingSize);
}

void serverWebSocketWent(Server* server, int game) {
    WsGame& g = server->web.games[game];
    // An index already free is left alone, so a close reported twice does not make the slot leave
    // the lobby twice.
    if (!g.used) {
        return;
    }
    serverGameLeft(server, server->enetSlots + game);
    // Freed last: once free, the index and its lobby slot can go to a new game, so the old one
    // must have left first.
    wsFree(&g);
}

void serverCheckWebSockets(Server* server, Millis now) {
    for (std::size_t k = 0; k < server->web.games.size(); ++k) {
        const WsOverdue why = wsOverdue(server->web.games[k], now);
        if (why == WsOverdue::kNo) {
            continue;
        }
        // The conditional picks which counter to increment. A watcher that reads nothing is
        // counted twice, here in wsUnread and below in watchersUnread.
        ++(why == WsOverdue::kSilent ? server->web.counts.wsSilent : server->web.counts.wsUnread);
        const int slot = server->enetSlots + static_cast<int>(k);
        if (why == WsOverdue::kUnread && lobbyWatching(server->lobby, slot) >= 0) {
            ++server->lobby.counts.watchersUnread;
        }
        // The lobby is not told here, unlike in serverCheckEnetGames: the game leaves it when its
        // connection's end is reported.
        wsKill(&server->web.games[k]);
    }
}

void serverCheckEnetGames(Server* server, Millis now) {
    for (int slot = 0; slot < server->enetSlots; ++slot) {
        // A peer the lobby does not hold as connected, such as one being turned away, is skipped.
        if (server->lobby.games[slot].connected &&
            enetSilent(server->enet, slot, now, kFirstMessageWithin)) {
            ++server->enet.counts.silent;
            enetDrop(&server->enet, slot);
            // The lobby's side is undone in the same pass, without waiting for an event from ENet.
            serverGameLeft(server, slot);
        }
    }
}
