#include "server/server.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "server/web.h"

namespace {

constexpr int kEventsPerPass = 4096;                // so a flood cannot hold the pass forever
constexpr std::size_t kWaitingDataMax = 64 * 1024;  // ENet's buffers for one peer
// Datagrams wait here while the loop is busy: a thousand watchers'
// acknowledgements come in bursts that overflowed ENet's own 256 kB. The
// kernel holds it to net.core.rmem_max, and it costs memory only when full.
constexpr int kReceiveBuffer = 4 * 1024 * 1024;
constexpr enet_uint32 kSilenceMax = 10000;  // ms
constexpr Millis kExpiryEvery = 1000;       // a room waits minutes: a second late is nothing
constexpr int kPortTries = 8;               // a free UDP port whose TCP twin is taken: draw again
constexpr std::uint8_t kInputChannel = 1;

const char* refusalName(Refusal why) {
    switch (why) {
        case Refusal::kNone:
            return "none";
        case Refusal::kNoSuchRoom:
            return "no such room";
        case Refusal::kRoomTaken:
            return "room taken";
        case Refusal::kVersion:
            return "other version";
        case Refusal::kServerFull:
            return "server full";
        case Refusal::kTooManyTries:
            return "too many wrong codes";
        case Refusal::kCrowded:
            return "too many games from the address";
        case Refusal::kAlreadyIn:
            return "already in a room";
        case Refusal::kNoSeat:
            return "no seat left to watch";
        case Refusal::kCount:
            break;
    }
    return "?";
}

const char* closingName(Closing why) {
    switch (why) {
        case Closing::kHostLeft:
            return "host left";
        case Closing::kGuestLeft:
            return "guest left";
        case Closing::kExpired:
            return "no guest in time";
        case Closing::kCount:
            break;
    }
    return "?";
}

// "a.b.c.d:port" of an ENet address (host in network order).
void formatEndpoint(const Endpoint& e, char* text, std::size_t size) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&e.host);
    std::snprintf(text, size, "%u.%u.%u.%u:%u", b[0], b[1], b[2], b[3], e.port);
}

void logLine(const Server& server, const char* format, const char* a, const char* b,
             const char* c) {
    if (server.log == nullptr) {
        return;
    }
    std::fprintf(server.log, format, a, b, c);
    std::fputc('\n', server.log);
    std::fflush(server.log);
}

bool onWebSocket(const Server& server, int slot) {
    return slot >= server.enetSlots;
}

// Who the game in `slot` is, for the log: its address and port, UDP or TCP.
void describeSlot(const Server& server, int slot, char* text, std::size_t size) {
    if (!onWebSocket(server, slot)) {
        const ENetAddress& at = server.host->peers[slot].address;
        formatEndpoint(Endpoint{at.host, at.port}, text, size);
        return;
    }
    char where[32];
    formatEndpoint(server.ws[slot - server.enetSlots].from, where, sizeof where);
    std::snprintf(text, size, "%s (websocket)", where);
}

int slotOf(const Server& server, const ENetPeer* peer) {
    return static_cast<int>(peer - server.host->peers);
}

Endpoint endpointOf(const ENetPeer* peer) {
    return Endpoint{peer->address.host, peer->address.port};
}

// Hands bytes to the game in `slot` on whichever transport it came by; false
// when they were dropped.
bool sendToSlot(Server* server, int slot, const std::uint8_t* bytes, std::size_t size,
                enet_uint8 channel, enet_uint32 flags, Urgency urgency) {
    if (onWebSocket(*server, slot)) {
        return webQueue(server, slot - server->enetSlots, bytes, size, urgency);
    }
    ENetPacket* packet = enet_packet_create(bytes, size, flags);
    if (packet != nullptr && enet_peer_send(&server->host->peers[slot], channel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return packet != nullptr;
}

void sendMessage(Server* server, int slot, const Message& message) {
    const std::size_t size = writeMessage(message, server->out);
    if (size > 0) {
        sendToSlot(server, slot, server->out, size, 0, ENET_PACKET_FLAG_RELIABLE, Urgency::kReply);
    }
}

void sendRefusal(Server* server, int slot, Refusal why) {
    Message m{};
    m.kind = MessageKind::kRefused;
    m.refused = why;
    sendMessage(server, slot, m);
    char who[48];
    describeSlot(*server, slot, who, sizeof who);
    logLine(*server, "refused %s: %s%s", who, refusalName(why), "");
}

void sendClosed(Server* server, int slot, Closing why) {
    Message m{};
    m.kind = MessageKind::kClosed;
    m.closed = why;
    sendMessage(server, slot, m);
}

void logRoom(const Server& server, const char* what, int room, const char* detail) {
    char code[kCodeLength + 1] = {};
    std::memcpy(code, server.lobby.rooms[room].code, kCodeLength);
    logLine(server, "room %s %s%s", code, what, detail);
}

void logRoomBy(const Server& server, const char* what, int room, int slot) {
    char who[56] = " by ";
    describeSlot(server, slot, who + 4, sizeof who - 4);
    logRoom(server, what, room, who);
}

// kOpened or kWatching: the room's code, as the lobby keeps it.
void sendCode(Server* server, int slot, MessageKind kind, int room) {
    Message m{};
    m.kind = kind;
    std::memcpy(m.code, server->lobby.rooms[room].code, kCodeLength);
    sendMessage(server, slot, m);
}

void takeOpen(Server* server, int slot, const OpenRoom& open) {
    int room = -1;
    const Refusal why = lobbyOpen(&server->lobby, slot, open, clockNow(), &room);
    if (why != Refusal::kNone) {
        sendRefusal(server, slot, why);
        return;
    }
    sendCode(server, slot, MessageKind::kOpened, room);
    logRoomBy(*server, "opened", room, slot);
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
    if (r.guest >= 0) {
        sendWatchers(server, r.guest, r);
    }
}

void takeWatch(Server* server, int slot, const JoinRoom& watch) {
    int room = -1;
    const Refusal why = lobbyWatch(&server->lobby, slot, watch, clockNow(), &room);
    if (why != Refusal::kNone) {
        sendRefusal(server, slot, why);
        return;
    }
    sendCode(server, slot, MessageKind::kWatching, room);
    logRoomBy(*server, "watched", room, slot);
    tellWatchers(server, room);
}

// Each game of the room learns where the other is. A game on a WebSocket was
// seen at port 0: the other reaches it only through the relay.
void sendPeers(Server* server, const Room& room) {
    const int slots[2] = {room.host, room.guest};
    for (int k = 0; k < 2; ++k) {
        const Game& other = server->lobby.games[slots[1 - k]];
        Message m{};
        m.kind = MessageKind::kPeer;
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
    sendPeers(server, joined);
    // Watchers seated before the guest came.
    if (joined.watchers > 0) {
        sendWatchers(server, slot, joined);
    }
    logRoomBy(*server, "joined", room, slot);
}

// The game's packet goes on to the other game, only the first byte changed:
// on ENet with the channel and delivery it came with, or for a WebSocket's,
// as its kind asks; to a WebSocket in order, as everything there goes.
void takeRelay(Server* server, int slot, std::size_t size, MessageKind kind, Delivery delivery) {
    const int to = lobbyRelayTarget(server->lobby, slot);
    if (to < 0) {
        ++server->lobby.counts.unexpected;
        return;
    }
    if (!onWebSocket(*server, to)) {
        ENetList* queued = &server->host->peers[to].outgoingCommands;
        if (!enet_list_empty(queued) && enet_list_size(queued) >= kRelayBacklogMax) {
            ++server->lobby.counts.backlog;
            return;
        }
    }
    if (delivery.byKind) {
        const bool quick = kind == MessageKind::kRelayQuick;
        delivery.channel = quick ? kInputChannel : 0;
        delivery.flags = quick ? ENET_PACKET_FLAG_UNSEQUENCED : ENET_PACKET_FLAG_RELIABLE;
    }
    server->out[0] = static_cast<std::uint8_t>(MessageKind::kRelayed);
    if (!sendToSlot(server, to, server->out, size, delivery.channel,
                    delivery.flags & (ENET_PACKET_FLAG_RELIABLE | ENET_PACKET_FLAG_UNSEQUENCED),
                    Urgency::kRelay)) {
        ++server->lobby.counts.backlog;
        return;
    }
    if (lobbyRelayedOnce(&server->lobby, slot)) {
        logRoom(*server, "relayed", server->lobby.games[to].room, "");
    }
}

void takeDirect(Server* server, int slot) {
    bool first = false;
    const int room = lobbyDirect(&server->lobby, slot, &first);
    if (room >= 0 && first) {
        logRoom(*server, "direct", room, "");
    }
}

void takeConnect(Server* server, ENetPeer* peer) {
    // A game gone quiet frees its slot, its room and what is queued for it
    // within kSilenceMax.
    enet_peer_timeout(peer, 0, kSilenceMax / 2, kSilenceMax);
    const int slot = slotOf(*server, peer);
    const Refusal why = lobbyConnect(&server->lobby, slot, endpointOf(peer), clockNow());
    if (why != Refusal::kNone) {
        sendRefusal(server, slot, why);
        enet_peer_disconnect_later(peer, 0);
        return;
    }
    // Relayed packets go out as they come: ENet's throttle would drop inputs
    // when the round trip swings, and a game's inputs come at a fixed 60 a
    // second, each carrying every tick not yet acknowledged, so holding some
    // back saves nothing.
    enet_peer_throttle_configure(peer, 1000, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
}

// A closed room's time for its watchers is up: those still behind hear it
// closed, whatever they lack, and its slot and record are freed.
void freeLingering(Server* server, Millis now) {
    Lobby* lobby = &server->lobby;
    for (int room = lobbyLingerOver(*lobby, now); room >= 0; room = lobbyLingerOver(*lobby, now)) {
        int behind = 0;
        for (std::size_t slot = 0; slot < lobby->games.size(); ++slot) {
            if (lobby->games[slot].seat.room == room) {
                sendClosed(server, static_cast<int>(slot), lobby->rooms[room].closedFor);
                ++behind;
            }
        }
        char detail[48];
        std::snprintf(detail, sizeof detail, "%d behind", behind);
        logRoom(*server, "record dropped: watchers ", room, detail);
        lobbyFreeRoom(lobby, room);
    }
}

void closeExpired(Server* server) {
    const Millis now = clockNow();
    if (now < server->expiryDue) {
        return;
    }
    server->expiryDue = now + kExpiryEvery;
    for (int room = lobbyExpired(server->lobby, now); room >= 0;
         room = lobbyExpired(server->lobby, now)) {
        sendClosed(server, server->lobby.rooms[room].host, Closing::kExpired);
        logRoom(*server, "closed: ", room, closingName(Closing::kExpired));
        lobbyClose(&server->lobby, room, Closing::kExpired, now);
    }
    freeLingering(server, now);
    webCheckGames(server, now);
}

// Whether the watcher's queue takes one more message: ENet's commands queued
// or in flight for it, or its WebSocket outbox.
bool watcherTakes(const Server& server, int slot) {
    if (onWebSocket(server, slot)) {
        const WsGame& g = server.ws[slot - server.enetSlots];
        return g.used && !g.killed && !g.closing && g.outbox.count < kWatcherQueueMax;
    }
    ENetPeer* peer = &server.host->peers[slot];
    return peer->state == ENET_PEER_STATE_CONNECTED &&
           enet_list_size(&peer->outgoingCommands) + enet_list_size(&peer->sentReliableCommands) <
               kWatcherQueueMax;
}

// A watcher dropped while it lacked something and its queue took nothing.
void countUnread(Server* server, int slot) {
    ++server->lobby.counts.watchersUnread;
    char who[48];
    describeSlot(*server, slot, who, sizeof who);
    logLine(*server, "dropped watcher %s: %s%s", who, "reads nothing", "");
}

// A watcher that took nothing for kUnreadMax while it lacked something: it
// leaves the lobby now, its transport closes behind.
void dropWatcher(Server* server, int slot) {
    countUnread(server, slot);
    serverGameLeft(server, slot);
    if (onWebSocket(*server, slot)) {
        ++server->web.wsUnread;
        webKill(server, slot - server->enetSlots);
    } else {
        enet_peer_disconnect_now(&server->host->peers[slot], 0);
    }
}

// Hands the watcher in `slot` what it lacks, as far as its queue takes.
void handOnTo(Server* server, int slot, Millis now) {
    if (onWebSocket(*server, slot) && server->ws[slot - server->enetSlots].killed) {
        return;  // being closed: it leaves with its connection
    }
    Lobby* lobby = &server->lobby;
    Message& m = server->toWatcher;
    bool lacks = lobbyWatcherNext(*lobby, slot, &m);
    bool took = false;
    while (lacks && watcherTakes(*server, slot)) {
        const std::size_t size = writeMessage(m, server->out);
        if (size == 0 || !sendToSlot(server, slot, server->out, size, 0, ENET_PACKET_FLAG_RELIABLE,
                                     Urgency::kRelay)) {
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

void handleEnet(Server* server, const ENetEvent& e) {
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            takeConnect(server, e.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            serverTakeMessage(server, slotOf(*server, e.peer), e.packet->data, e.packet->dataLength,
                              Delivery{false, e.channelID, e.packet->flags});
            enet_packet_destroy(e.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT: {
            // ENet's silence, which comes first for a watcher that stops
            // acknowledging, drops it as the seat's own check would.
            const int slot = slotOf(*server, e.peer);
            if (server->lobby.games[slot].seat.room >= 0 && server->lobby.games[slot].seat.stuck) {
                countUnread(server, slot);
            }
            serverGameLeft(server, slot);
            break;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
    }
}

bool readNumber(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) {
        return false;
    }
    *out = value;
    return true;
}

// ENet's host on `port` (0: any), its port in *port.
bool openEnet(Server* server, const ServerOptions& options, std::uint16_t* port) {
    ENetAddress at{};
    at.host = ENET_HOST_ANY;
    at.port = *port;
    if (options.address != nullptr && enet_address_set_host_ip(&at, options.address) != 0) {
        return false;
    }
    server->host = enet_host_create(&at, static_cast<std::size_t>(server->enetSlots), 2, 0, 0);
    if (server->host == nullptr) {
        return false;
    }
    server->host->maximumPacketSize = kMessageMax;
    server->host->maximumWaitingData = kWaitingDataMax;
    enet_socket_set_option(server->host->socket, ENET_SOCKOPT_RCVBUF, kReceiveBuffer);
    // One more than the lobby allows, so that one hears why; ENet ignores the rest.
    server->host->duplicatePeers = static_cast<std::size_t>(options.limits.gamesPerAddress) + 1;
    *port = serverPort(*server);
    return true;
}

void closeEnet(Server* server) {
    if (server->host != nullptr) {
        enet_host_destroy(server->host);
        server->host = nullptr;
    }
}

}  // namespace

bool readServerOptions(int argc, const char* const* argv, ServerOptions* options, char* error,
                       std::size_t size) {
    *options = ServerOptions{nullptr, kLobbyPort, defaultLimits(), nullptr, nullptr, nullptr};
    LobbyLimits& l = options->limits;
    struct Number {
        const char* name;
        long low;
        long high;
        int* into;
    };
    struct Text {
        const char* name;
        const char** into;
    };
    int port = kLobbyPort;
    const Number numbers[] = {
        {"--port", 0, 65535, &port},
        {"--rooms", 1, kMaxSlots, &l.rooms},
        {"--games", 2, kMaxSlots - kSpareSlots, &l.games},
        {"--games-per-address", 1, kMaxSlots, &l.gamesPerAddress},
        {"--packets-per-second", 1, 100000, &l.packetsPerSecond},
        {"--failed-codes-per-minute", 1, 100000, &l.failedCodesPerMinute},
        {"--watchers", 0, kMaxSlots, &l.watchersPerMatch},
    };
    const Text texts[] = {
        {"--address", &options->address},
        {"--site", &options->site},
        {"--cert", &options->cert},
        {"--key", &options->key},
    };
    for (int k = 1; k < argc; ++k) {
        const std::string_view name = argv[k];
        if (k + 1 >= argc) {
            std::snprintf(error, size, "unknown option or missing value: %s", argv[k]);
            return false;
        }
        const char* value = argv[++k];
        const Text* text = nullptr;
        for (const Text& t : texts) {
            text = name == t.name ? &t : text;
        }
        if (text != nullptr && value[0] != '\0') {
            *text->into = value;
            continue;
        }
        const Number* match = nullptr;
        for (const Number& n : numbers) {
            match = name == n.name ? &n : match;
        }
        long read = 0;
        if (match == nullptr || !readNumber(value, match->low, match->high, &read)) {
            std::snprintf(error, size, "unknown option or value out of range: %s %s", argv[k - 1],
                          value);
            return false;
        }
        *match->into = static_cast<int>(read);
    }
    if ((options->cert == nullptr) != (options->key == nullptr)) {
        std::snprintf(error, size, "--cert and --key go together: the certificate and its key");
        return false;
    }
    options->port = static_cast<std::uint16_t>(port);
    return true;
}

void serverInitTables(Server* server, const LobbyLimits& limits, int enetSlots, RandomSource random,
                      std::FILE* log) {
    server->log = log;
    server->enetSlots = enetSlots;
    const int wsSlots = limits.games + kSpareSlots;
    lobbyInit(&server->lobby, limits, enetSlots + wsSlots, random);
    webInitTables(server, limits, wsSlots);
}

bool serverStart(Server* server, const ServerOptions& options, RandomSource random,
                 std::FILE* log) {
    static bool ready = false;
    if (!ready && enet_initialize() == 0) {
        ready = true;
        std::atexit(enet_deinitialize);
    }
    server->failure[0] = '\0';
    serverInitTables(server, options.limits, options.limits.games + kSpareSlots, random, log);
    if (!ready || !webPrepare(server, options)) {
        if (server->failure[0] == '\0') {
            std::snprintf(server->failure, sizeof server->failure, "cannot start ENet");
        }
        return false;
    }
    // UDP first: with port 0 the kernel picks it, then TCP takes the same
    // number, or another draw when that one is taken.
    const int tries = options.port == 0 ? kPortTries : 1;
    for (int k = 0; k < tries; ++k) {
        std::uint16_t port = options.port;
        if (!openEnet(server, options, &port)) {
            std::snprintf(server->failure, sizeof server->failure, "cannot open UDP port %u",
                          options.port);
            break;
        }
        if (webListen(server, options, port)) {
            return true;
        }
        closeEnet(server);
    }
    webStop(server);
    return false;
}

std::uint16_t serverPort(const Server& server) {
    ENetAddress at{};
    if (server.host == nullptr || enet_socket_get_address(server.host->socket, &at) != 0) {
        return 0;
    }
    return at.port;
}

void serverTakeMessage(Server* server, int slot, const std::uint8_t* bytes, std::size_t size,
                       Delivery delivery) {
    Lobby* lobby = &server->lobby;
    const auto kind = static_cast<MessageKind>(size > 0 ? bytes[0] : 0);
    const bool upload = kind == MessageKind::kMatchStart || kind == MessageKind::kMatchInputs ||
                        kind == MessageKind::kMatchOver;
    if (!lobby->games[slot].connected || !(upload ? lobbyTakeUpload(lobby, slot, clockNow())
                                                  : lobbyTakePacket(lobby, slot, clockNow()))) {
        return;
    }
    Message& m = server->in;
    const Malformed why = readMessage(bytes, size, &m);
    if (why != Malformed::kNone) {
        ++lobby->counts.malformed[static_cast<int>(why)];
        return;
    }
    // A watcher has nothing more to say once seated.
    if (lobbyWatching(*lobby, slot) >= 0 && m.kind != MessageKind::kWatch) {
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
            std::memcpy(server->out, bytes, size);
            takeRelay(server, slot, size, m.kind, delivery);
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
    const int room = server->lobby.games[slot].room;
    const int watched = lobbyWatching(server->lobby, slot);
    char code[kCodeLength + 1] = {};
    if (room >= 0) {
        std::memcpy(code, server->lobby.rooms[room].code, kCodeLength);
    }
    Closing why = Closing::kHostLeft;
    const int other = lobbyLeave(&server->lobby, slot, &why, clockNow());
    if (other >= 0 && !server->stopping) {
        sendClosed(server, other, why);
    }
    if (room >= 0) {
        logLine(*server, "room %s closed: %s%s", code, closingName(why), "");
    }
    if (watched >= 0) {
        tellWatchers(server, watched);
    }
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

int serverWebSocketCame(Server* server, lws* wsi, Endpoint from) {
    const int game = webTakeGame(server, wsi, from);
    if (game < 0) {
        return -1;
    }
    const int slot = server->enetSlots + game;
    // Seen at port 0: reached only through the server.
    const Refusal why = lobbyConnect(&server->lobby, slot, Endpoint{from.host, 0}, clockNow());
    if (why != Refusal::kNone) {
        sendRefusal(server, slot, why);
        webCloseWhenTold(server, game);
    }
    return game;
}

void serverServiceEnet(Server* server) {
    ENetEvent e;
    int events = 0;
    int got = enet_host_service(server->host, &e, 0);
    while (got > 0 && events < kEventsPerPass) {
        handleEnet(server, e);
        ++events;
        got = enet_host_service(server->host, &e, 0);
    }
    if (got > 0) {
        handleEnet(server, e);
    }
    serverHandOn(server, clockNow());
    enet_host_flush(server->host);
}

void serverTick(Server* server) {
    serverServiceEnet(server);
    closeExpired(server);
    enet_host_flush(server->host);
}

void serverPass(Server* server, Millis waitMs) {
    webPass(server, waitMs);
}

void serverPrintCounts(const Server& server, std::FILE* out) {
    const LobbyCounts& c = server.lobby.counts;
    const WebCounts& w = server.web;
    const auto closed = [&c](Closing why) { return c.closed[static_cast<int>(why)]; };
    const auto refused = [&c](Refusal why) { return c.refused[static_cast<int>(why)]; };
    const auto malformed = [&c](Malformed why) { return c.malformed[static_cast<int>(why)]; };
    std::fprintf(
        out,
        "counts: games %u rooms %d opened %u joined %u"
        " | rooms direct %u rooms relayed %u relayed packets %u"
        " | closed: host left %u guest left %u expired %u"
        " | refused: no such room %u taken %u version %u full %u tries %u crowded %u"
        " already in %u no seat %u"
        " | dropped: length %u kind %u value %u unexpected %u over rate %u backlog %u",
        c.connected, lobbyLiveRooms(server.lobby), c.opened, c.joined, c.roomsDirect,
        c.roomsRelayed, c.relayedPackets, closed(Closing::kHostLeft), closed(Closing::kGuestLeft),
        closed(Closing::kExpired), refused(Refusal::kNoSuchRoom), refused(Refusal::kRoomTaken),
        refused(Refusal::kVersion), refused(Refusal::kServerFull), refused(Refusal::kTooManyTries),
        refused(Refusal::kCrowded), refused(Refusal::kAlreadyIn), refused(Refusal::kNoSeat),
        malformed(Malformed::kLength), malformed(Malformed::kKind), malformed(Malformed::kValue),
        c.unexpected, c.overRate, c.backlog);
    std::fprintf(out,
                 " | watchers: seated %d seats given %u unread %u uploads dropped %u"
                 " record bytes %zu",
                 lobbyWatchers(server.lobby), c.seated, c.watchersUnread, c.uploadsDropped,
                 lobbyRecordBytes(server.lobby));
    std::fprintf(out,
                 " | http: requests %u files %u gzip %u not found %u forbidden %u method %u"
                 " | tcp: open %d refused %u"
                 " | websocket: games %u upgrades refused %u oversized %u text %u pieces %u"
                 " silent %u unread %u\n",
                 w.requests, w.files, w.gzipped, w.missing, w.forbidden, w.otherMethod,
                 server.connectionsOpen, w.connectionsRefused, w.wsGames, w.upgradesRefused,
                 w.wsOversized, w.wsText, w.wsPieces, w.wsSilent, w.wsUnread);
    std::fflush(out);
}

void serverStop(Server* server) {
    server->stopping = true;
    if (server->host != nullptr) {
        for (std::size_t k = 0; k < server->host->peerCount; ++k) {
            ENetPeer* peer = &server->host->peers[k];
            if (peer->state == ENET_PEER_STATE_CONNECTED) {
                enet_peer_disconnect_now(peer, 0);
            }
        }
    }
    webStop(server);
    closeEnet(server);
}
