#include "server/server.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr int kEventsPerPass = 4096;                // so a flood cannot hold the pass forever
constexpr std::size_t kWaitingDataMax = 64 * 1024;  // ENet's buffers for one peer
constexpr enet_uint32 kSilenceMax = 10000;          // ms
constexpr Millis kExpiryEvery = 1000;  // a room waits minutes: a second late is nothing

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

int slotOf(const Server& server, const ENetPeer* peer) {
    return static_cast<int>(peer - server.host->peers);
}

Endpoint endpointOf(const ENetPeer* peer) {
    return Endpoint{peer->address.host, peer->address.port};
}

void sendBytes(ENetPeer* peer, const std::uint8_t* bytes, std::size_t size, enet_uint8 channel,
               enet_uint32 flags) {
    ENetPacket* packet = enet_packet_create(bytes, size, flags);
    if (packet != nullptr && enet_peer_send(peer, channel, packet) != 0) {
        enet_packet_destroy(packet);
    }
}

void sendMessage(Server* server, ENetPeer* peer, const Message& message) {
    const std::size_t size = writeMessage(message, server->out);
    if (size > 0) {
        sendBytes(peer, server->out, size, 0, ENET_PACKET_FLAG_RELIABLE);
    }
}

void sendRefusal(Server* server, ENetPeer* peer, Refusal why) {
    Message m{};
    m.kind = MessageKind::kRefused;
    m.refused = why;
    sendMessage(server, peer, m);
    char who[32];
    formatEndpoint(endpointOf(peer), who, sizeof who);
    logLine(*server, "refused %s: %s%s", who, refusalName(why), "");
}

void sendClosed(Server* server, int slot, Closing why) {
    Message m{};
    m.kind = MessageKind::kClosed;
    m.closed = why;
    sendMessage(server, &server->host->peers[slot], m);
}

void logRoom(const Server& server, const char* what, int room, const char* detail) {
    char code[kCodeLength + 1] = {};
    std::memcpy(code, server.lobby.rooms[room].code, kCodeLength);
    logLine(server, "room %s %s%s", code, what, detail);
}

void takeConnect(Server* server, ENetPeer* peer) {
    // A game gone quiet frees its slot, its room and what is queued for it
    // within kSilenceMax.
    enet_peer_timeout(peer, 0, kSilenceMax / 2, kSilenceMax);
    const Refusal why =
        lobbyConnect(&server->lobby, slotOf(*server, peer), endpointOf(peer), clockNow());
    if (why != Refusal::kNone) {
        sendRefusal(server, peer, why);
        enet_peer_disconnect_later(peer, 0);
        return;
    }
    // Relayed packets go out as they come: ENet's throttle would drop inputs
    // when the round trip swings, and a game's inputs come at a fixed 60 a
    // second, each carrying every tick not yet acknowledged, so holding some
    // back saves nothing.
    enet_peer_throttle_configure(peer, 1000, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
}

void takeOpen(Server* server, ENetPeer* peer, const OpenRoom& open) {
    int room = -1;
    const Refusal why = lobbyOpen(&server->lobby, slotOf(*server, peer), open, clockNow(), &room);
    if (why != Refusal::kNone) {
        sendRefusal(server, peer, why);
        return;
    }
    Message m{};
    m.kind = MessageKind::kOpened;
    std::memcpy(m.code, server->lobby.rooms[room].code, kCodeLength);
    sendMessage(server, peer, m);
    char who[40] = " by ";
    formatEndpoint(endpointOf(peer), who + 4, sizeof who - 4);
    logRoom(*server, "opened", room, who);
}

// Each game of the room learns where the other is.
void sendPeers(Server* server, const Room& room) {
    const int slots[2] = {room.host, room.guest};
    for (int k = 0; k < 2; ++k) {
        const Game& other = server->lobby.games[slots[1 - k]];
        Message m{};
        m.kind = MessageKind::kPeer;
        m.peer = PeerAddresses{other.seen, other.local, server->lobby.games[slots[k]].seen};
        sendMessage(server, &server->host->peers[slots[k]], m);
    }
}

void takeJoin(Server* server, ENetPeer* peer, const JoinRoom& join) {
    int room = -1;
    const Refusal why = lobbyJoin(&server->lobby, slotOf(*server, peer), join, clockNow(), &room);
    if (why != Refusal::kNone) {
        sendRefusal(server, peer, why);
        return;
    }
    sendPeers(server, server->lobby.rooms[room]);
    char who[40] = " by ";
    formatEndpoint(endpointOf(peer), who + 4, sizeof who - 4);
    logRoom(*server, "joined", room, who);
}

// The game's packet goes on to the other game as it came, on the same
// channel and with the same delivery; only the first byte changes.
void takeRelay(Server* server, ENetPeer* peer, const ENetEvent& e) {
    const int to = lobbyRelayTarget(server->lobby, slotOf(*server, peer));
    if (to < 0) {
        ++server->lobby.counts.unexpected;
        return;
    }
    ENetList* queued = &server->host->peers[to].outgoingCommands;
    if (!enet_list_empty(queued) && enet_list_size(queued) >= kRelayBacklogMax) {
        ++server->lobby.counts.backlog;
        return;
    }
    const std::size_t size = e.packet->dataLength;
    std::memcpy(server->out, e.packet->data, size);
    server->out[0] = static_cast<std::uint8_t>(MessageKind::kRelayed);
    const enet_uint32 flags =
        e.packet->flags & (ENET_PACKET_FLAG_RELIABLE | ENET_PACKET_FLAG_UNSEQUENCED);
    sendBytes(&server->host->peers[to], server->out, size, e.channelID, flags);
    if (lobbyRelayedOnce(&server->lobby, slotOf(*server, peer))) {
        logRoom(*server, "relayed", server->lobby.games[to].room, "");
    }
}

void takeDirect(Server* server, ENetPeer* peer) {
    bool first = false;
    const int room = lobbyDirect(&server->lobby, slotOf(*server, peer), &first);
    if (room >= 0 && first) {
        logRoom(*server, "direct", room, "");
    }
}

void takeReceive(Server* server, const ENetEvent& e) {
    const int slot = slotOf(*server, e.peer);
    Lobby* lobby = &server->lobby;
    if (!lobby->games[slot].connected || !lobbyTakePacket(lobby, slot, clockNow())) {
        return;
    }
    Message& m = server->in;
    const Malformed why = readMessage(e.packet->data, e.packet->dataLength, &m);
    if (why != Malformed::kNone) {
        ++lobby->counts.malformed[static_cast<int>(why)];
        return;
    }
    switch (m.kind) {
        case MessageKind::kOpen:
            takeOpen(server, e.peer, m.open);
            break;
        case MessageKind::kJoin:
            takeJoin(server, e.peer, m.join);
            break;
        case MessageKind::kRelay:
            takeRelay(server, e.peer, e);
            break;
        case MessageKind::kDirect:
            takeDirect(server, e.peer);
            break;
        default:
            ++lobby->counts.unexpected;  // only the server sends the others
            break;
    }
}

void takeDisconnect(Server* server, ENetPeer* peer) {
    const int slot = slotOf(*server, peer);
    const int room = server->lobby.games[slot].room;
    char code[kCodeLength + 1] = {};
    if (room >= 0) {
        std::memcpy(code, server->lobby.rooms[room].code, kCodeLength);
    }
    Closing why = Closing::kHostLeft;
    const int other = lobbyLeave(&server->lobby, slot, &why);
    if (other >= 0) {
        sendClosed(server, other, why);
    }
    if (room >= 0) {
        logLine(*server, "room %s closed: %s%s", code, closingName(why), "");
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
        lobbyClose(&server->lobby, room, Closing::kExpired);
    }
}

void handle(Server* server, const ENetEvent& e) {
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            takeConnect(server, e.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            takeReceive(server, e);
            enet_packet_destroy(e.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            takeDisconnect(server, e.peer);
            break;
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

}  // namespace

bool readServerOptions(int argc, const char* const* argv, ServerOptions* options, char* error,
                       std::size_t size) {
    *options = ServerOptions{nullptr, kLobbyPort, defaultLimits()};
    LobbyLimits& l = options->limits;
    struct Number {
        const char* name;
        long low;
        long high;
        int* into;
    };
    int port = kLobbyPort;
    const Number numbers[] = {
        {"--port", 0, 65535, &port},
        {"--rooms", 1, kMaxSlots, &l.rooms},
        {"--games", 2, kMaxSlots - kSpareSlots, &l.games},
        {"--games-per-address", 1, kMaxSlots, &l.gamesPerAddress},
        {"--packets-per-second", 1, 100000, &l.packetsPerSecond},
        {"--failed-codes-per-minute", 1, 100000, &l.failedCodesPerMinute},
    };
    for (int k = 1; k < argc; ++k) {
        const std::string_view name = argv[k];
        if (k + 1 >= argc) {
            std::snprintf(error, size, "unknown option or missing value: %s", argv[k]);
            return false;
        }
        const char* value = argv[++k];
        if (name == "--address") {
            options->address = value;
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
    options->port = static_cast<std::uint16_t>(port);
    return true;
}

bool serverStart(Server* server, const ServerOptions& options, RandomSource random,
                 std::FILE* log) {
    static bool ready = false;
    if (!ready && enet_initialize() == 0) {
        ready = true;
        std::atexit(enet_deinitialize);
    }
    ENetAddress at{};
    at.host = ENET_HOST_ANY;
    at.port = options.port;
    if (!ready ||
        (options.address != nullptr && enet_address_set_host_ip(&at, options.address) != 0)) {
        return false;
    }
    const int slots = options.limits.games + kSpareSlots;
    server->host = enet_host_create(&at, static_cast<std::size_t>(slots), 2, 0, 0);
    if (server->host == nullptr) {
        return false;
    }
    server->host->maximumPacketSize = kMessageMax;
    server->host->maximumWaitingData = kWaitingDataMax;
    // One more than the lobby allows, so that one hears why; ENet ignores the rest.
    server->host->duplicatePeers = static_cast<std::size_t>(options.limits.gamesPerAddress) + 1;
    server->log = log;
    lobbyInit(&server->lobby, options.limits, slots, random);
    return true;
}

std::uint16_t serverPort(const Server& server) {
    ENetAddress at{};
    if (server.host == nullptr || enet_socket_get_address(server.host->socket, &at) != 0) {
        return 0;
    }
    return at.port;
}

void serverPass(Server* server, Millis waitMs) {
    ENetEvent e;
    int events = 0;
    int got = enet_host_service(server->host, &e, static_cast<enet_uint32>(waitMs));
    while (got > 0 && events < kEventsPerPass) {
        handle(server, e);
        ++events;
        got = enet_host_service(server->host, &e, 0);
    }
    if (got > 0) {
        handle(server, e);
    }
    closeExpired(server);
    enet_host_flush(server->host);
}

void serverPrintCounts(const Server& server, std::FILE* out) {
    const LobbyCounts& c = server.lobby.counts;
    const auto closed = [&c](Closing why) { return c.closed[static_cast<int>(why)]; };
    const auto refused = [&c](Refusal why) { return c.refused[static_cast<int>(why)]; };
    const auto malformed = [&c](Malformed why) { return c.malformed[static_cast<int>(why)]; };
    std::fprintf(
        out,
        "counts: games %u rooms %d opened %u joined %u"
        " | rooms direct %u rooms relayed %u relayed packets %u"
        " | closed: host left %u guest left %u expired %u"
        " | refused: no such room %u taken %u version %u full %u tries %u crowded %u"
        " already in %u"
        " | dropped: length %u kind %u value %u unexpected %u over rate %u backlog %u\n",
        c.connected, lobbyLiveRooms(server.lobby), c.opened, c.joined, c.roomsDirect,
        c.roomsRelayed, c.relayedPackets, closed(Closing::kHostLeft), closed(Closing::kGuestLeft),
        closed(Closing::kExpired), refused(Refusal::kNoSuchRoom), refused(Refusal::kRoomTaken),
        refused(Refusal::kVersion), refused(Refusal::kServerFull), refused(Refusal::kTooManyTries),
        refused(Refusal::kCrowded), refused(Refusal::kAlreadyIn), malformed(Malformed::kLength),
        malformed(Malformed::kKind), malformed(Malformed::kValue), c.unexpected, c.overRate,
        c.backlog);
    std::fflush(out);
}

void serverStop(Server* server) {
    if (server->host == nullptr) {
        return;
    }
    for (std::size_t k = 0; k < server->host->peerCount; ++k) {
        ENetPeer* peer = &server->host->peers[k];
        if (peer->state == ENET_PEER_STATE_CONNECTED) {
            enet_peer_disconnect_now(peer, 0);
        }
    }
    enet_host_destroy(server->host);
    server->host = nullptr;
}
