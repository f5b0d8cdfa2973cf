#include "server/web.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "server/http.h"
#include "server/send_queue.h"
#include "server/tls.h"

namespace {

constexpr const char* kLobbyPath = "/lobby";
constexpr const char* kLobbySubprotocol = "brevalis-lobby";
constexpr const char* kWatch = "brevalis-watch";  // ENet's socket, the listening one
constexpr unsigned kHttpSeconds = 5;              // to send headers, or to idle between requests
constexpr int kFdReserve = 64;                    // beside the connections: ENet, lws, the log
constexpr unsigned kFileChunk = 16 * 1024;        // a file goes out in pieces of this
constexpr Millis kStopDrain = 200;                // to tell the WebSocket games the server goes
constexpr int kAcceptsPerTurn = 64;               // so a flood of connections cannot hold the loop
constexpr Millis kAcceptRest = 1000;              // out of descriptors: no accept for this long
// A connection closed this long after it came, without a request's headers
// whole: libwebsockets' header time ran out (its clock counts in seconds).
constexpr Millis kSlowAfter = kHttpSeconds * 1000 - 500;
// What the kernel still holds for a connection libwebsockets closed goes
// out while the other end takes some of it every so often; then the
// connection is reset. A browser may read its buffer full in one go, then
// wait seconds before it takes more (a slow phone, a page throttled).
constexpr Millis kDrainMs = 15000;

// A WebSocket quiet this long is pinged, and closed when nothing comes back
// (browsers answer pings themselves).
const lws_retry_bo_t kIdle = {nullptr, 0, 0, 10, 20, 0};

WebSide* webOf(lws* wsi) {
    return static_cast<WebSide*>(lws_context_user(lws_get_context(wsi)));
}

Connection* connectionOf(lws* wsi) {
    return static_cast<Connection*>(lws_get_opaque_user_data(wsi));
}

void forget(WebSide* web, Connection* connection);

// Takes the connections waiting on the listening socket: each within the
// limits goes to libwebsockets, with its place in the tables; the others are
// closed at once, before they cost more than their descriptor.
void acceptConnections(WebSide* web) {
    for (int k = 0; k < kAcceptsPerTurn; ++k) {
        sockaddr_in at{};
        socklen_t size = sizeof at;
        const int fd = accept4(web->listening, reinterpret_cast<sockaddr*>(&at), &size,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors: the waiting connection would wake the loop
            // at once, again and again; the listening socket rests a while.
            if (errno == EMFILE || errno == ENFILE) {
                lws_rx_flow_control(web->listenWatch, 0);
                web->acceptResumes = clockNow() + kAcceptRest;
            }
            return;
        }
        const Endpoint from{at.sin_addr.s_addr, ntohs(at.sin_port)};
        Connection* connection = at.sin_family == AF_INET && admits(web->admission, from)
                                     ? admissionOpen(&web->admission, from)
                                     : nullptr;
        // The server keeps a hold of its own on the socket, for after
        // libwebsockets closes it (letGo).
        const int kept = connection == nullptr ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (kept < 0) {
            ++web->counts.connectionsRefused;
            close(fd);
            if (connection != nullptr) {
                admissionClose(&web->admission, connection);
            }
            continue;
        }
        boundSendQueue(fd);
        connection->socket = kept;
        connection->openedAt = clockNow();
        lws* wsi = lws_adopt_socket_vhost(web->vhost, fd);  // closes fd when it fails
        if (wsi == nullptr) {
            forget(web, connection);
            continue;
        }
        lws_set_opaque_user_data(wsi, connection);
        connection->wsi = wsi;
    }
}

// The connection's game leaves, and its slot is free.
void releaseGame(WebSide* web, Connection* connection) {
    const int game = connection->game;
    connection->game = -1;
    if (game >= 0 && web->games[game].used) {
        web->listener.went(web->listener.owner, game);
        wsFree(&web->games[game]);
    }
}

// The connection is gone, its address' place free.
void forget(WebSide* web, Connection* connection) {
    if (connection->socket >= 0) {
        close(connection->socket);
        connection->socket = -1;
    }
    if (connection->drainBy != 0) {
        connection->drainBy = 0;
        --web->draining;
    }
    admissionClose(&web->admission, connection);
}

// libwebsockets closed the connection, but the kernel may still hold bytes
// for it: closed now, they would stay queued, orphaned, for minutes, while
// the address' place went to a new connection, and so on without bound. So
// the server's own hold keeps the socket, and its address' place, while
// they go out, for a reader slow but reading (the end of a file, a refusal,
// a close); one that reads nothing for kDrainMs is reset (webDrain).
void letGo(WebSide* web, Connection* connection) {
    releaseGame(web, connection);
    const Millis now = clockNow();
    if (!connection->asked && now - connection->openedAt >= kSlowAfter) {
        ++web->counts.httpSlow;
    }
    SendQueue queue{};
    if (connection->unread && connection->socket >= 0) {
        ++web->counts.tcpUnread;  // it read nothing for kDrainMs already
        resetConnection(connection->socket);
        connection->socket = -1;
    } else if (connection->socket >= 0 && readSendQueue(connection->socket, &queue) &&
               queue.queued > 0) {
        shutdown(connection->socket, SHUT_WR);  // the end follows what is queued
        connection->drainBy = now + kDrainMs;
        connection->acked = queue.acked;
        ++web->draining;
        return;
    }
    forget(web, connection);
}

bool freeGame(const WebSide& web) {
    for (const WsGame& g : web.games) {
        if (!g.used) {
            return true;
        }
    }
    return false;
}

// Only /lobby becomes a WebSocket, and only while a game slot is free.
int confirmUpgrade(WebSide* web, lws* wsi, const char* to) {
    char path[64];
    const bool lobby = lws_hdr_copy(wsi, path, sizeof path, WSI_TOKEN_GET_URI) > 0 &&
                       std::strcmp(path, kLobbyPath) == 0 && std::strcmp(to, "websocket") == 0;
    if (refusedHeadTooLarge(web, wsi)) {
        return 1;
    }
    if (lobby && freeGame(*web)) {
        return 0;
    }
    ++web->counts.upgradesRefused;
    lws_return_http_status(wsi, lobby ? HTTP_STATUS_SERVICE_UNAVAILABLE : HTTP_STATUS_FORBIDDEN,
                           nullptr);
    return 1;
}

// A request's headers came whole: the connection is not slow.
void noteAsked(lws* wsi) {
    if (Connection* connection = connectionOf(wsi)) {
        connection->asked = true;
    }
}

int gameCame(WebSide* web, lws* wsi) {
    Connection* connection = connectionOf(wsi);
    if (connection == nullptr) {
        return -1;
    }
    connection->game = webTakeGame(web, wsi, connection->from);
    if (connection->game < 0) {
        return -1;
    }
    web->listener.came(web->listener.owner, connection->game);
    return 0;
}

int closeFor(lws* wsi, lws_close_status status, const char* why) {
    lws_close_reason(wsi, status, reinterpret_cast<unsigned char*>(const_cast<char*>(why)),
                     std::strlen(why));
    return -1;
}

int takePiece(WebSide* web, lws* wsi, const void* in, std::size_t size) {
    const Connection* connection = connectionOf(wsi);
    if (connection == nullptr || connection->game < 0) {
        return -1;
    }
    WsGame& g = web->games[connection->game];
    switch (wsTakePiece(&g, static_cast<const std::uint8_t*>(in), size,
                        lws_is_first_fragment(wsi) != 0, lws_is_final_fragment(wsi) != 0,
                        lws_frame_is_binary(wsi) != 0)) {
        case WsPiece::kMore:
            return 0;
        case WsPiece::kWhole:
            web->listener.said(web->listener.owner, connection->game, g.incoming, g.incomingSize);
            return 0;
        case WsPiece::kOversized:
            ++web->counts.wsOversized;
            web->listener.oversized(web->listener.owner, connection->game);
            return closeFor(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, "too long");
        case WsPiece::kText:
            ++web->counts.wsText;
            return closeFor(wsi, LWS_CLOSE_STATUS_UNACCEPTABLE_OPCODE, "binary only");
        case WsPiece::kTooMany:
            ++web->counts.wsPieces;
            return closeFor(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, "too many pieces");
    }
    return -1;
}

int writeNext(WebSide* web, lws* wsi) {
    const Connection* connection = connectionOf(wsi);
    if (connection == nullptr || connection->game < 0) {
        return 0;
    }
    WsGame& g = web->games[connection->game];
    const std::size_t size = wsNext(&g, web->frame + LWS_PRE, clockNow());
    if (size == 0) {
        if (!g.closing) {
            return 0;
        }
        // Everything it was told is out: now the close.
        return web->stopping ? closeFor(wsi, LWS_CLOSE_STATUS_GOINGAWAY, "server stops")
                             : closeFor(wsi, LWS_CLOSE_STATUS_NORMAL, "refused");
    }
    if (lws_write(wsi, web->frame + LWS_PRE, size, LWS_WRITE_BINARY) < static_cast<int>(size)) {
        return -1;
    }
    if (!outboxEmpty(g.outbox) || g.closing) {
        lws_callback_on_writable(wsi);
    }
    return 0;
}

int onEvent(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t size) {
    switch (reason) {
        case LWS_CALLBACK_WSI_DESTROY:
            if (Connection* connection = connectionOf(wsi)) {
                lws_set_opaque_user_data(wsi, nullptr);
                connection->wsi = nullptr;
                letGo(webOf(wsi), connection);
            }
            return 0;
        case LWS_CALLBACK_HTTP:
            noteAsked(wsi);
            return answerHttp(webOf(wsi), wsi, static_cast<FileOut*>(user),
                              static_cast<const char*>(in));
        case LWS_CALLBACK_HTTP_WRITEABLE:
            return sendFilePiece(webOf(wsi), wsi, static_cast<FileOut*>(user));
        case LWS_CALLBACK_HTTP_DROP_PROTOCOL:
        case LWS_CALLBACK_CLOSED_HTTP:
            dropFile(static_cast<FileOut*>(user));
            break;
        case LWS_CALLBACK_HTTP_CONFIRM_UPGRADE:
            noteAsked(wsi);
            return confirmUpgrade(webOf(wsi), wsi, static_cast<const char*>(in));
        case LWS_CALLBACK_ESTABLISHED:
            return gameCame(webOf(wsi), wsi);
        case LWS_CALLBACK_RECEIVE:
            return takePiece(webOf(wsi), wsi, in, size);
        case LWS_CALLBACK_SERVER_WRITEABLE:
            return writeNext(webOf(wsi), wsi);
        case LWS_CALLBACK_CLOSED:
            if (Connection* connection = connectionOf(wsi)) {
                releaseGame(webOf(wsi), connection);
            }
            return 0;
        case LWS_CALLBACK_RAW_RX_FILE:
            if (wsi == webOf(wsi)->listenWatch) {
                acceptConnections(webOf(wsi));
            } else {
                webOf(wsi)->enetWaiting = true;  // the loop services ENet after this turn
            }
            return 0;
        default:
            break;
    }
    return lws_callback_http_dummy(wsi, reason, user, in, size);
}

const lws_protocols kProtocols[] = {
    {"http", onEvent, sizeof(FileOut), 0, 0, nullptr, 0},
    {kLobbySubprotocol, onEvent, 0, kMessageMax, 0, nullptr, 0},
    {kWatch, onEvent, 0, 0, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

void onWake(lws_sorted_usec_list_t*) {}

// A timer due before libwebsockets polls is run then, and the poll sleeps
// until the next one: the beat is always there to be the next one.
void onBeat(lws_sorted_usec_list_t* sul) {
    auto* beat = reinterpret_cast<WebTimer*>(sul);
    lws_sul_schedule(beat->context, 0, &beat->sul, onBeat, kBeatMs * LWS_US_PER_MS);
}

// libwebsockets' own lines: kept, not printed, for the one line a failed
// start prints.
char lwsLastError[200];

void keepLwsLine(int, const char* line) {
    std::snprintf(lwsLastError, sizeof lwsLastError, "%s", line);
}

bool siteReadable(WebSide* web, const char* site, char* failure, std::size_t size) {
    struct stat st {};
    if (realpath(site, web->siteRoot) == nullptr || stat(web->siteRoot, &st) != 0 ||
        !S_ISDIR(st.st_mode)) {
        std::snprintf(failure, size, "the site %s is no folder that can be read", site);
        return false;
    }
    // "/" itself as the root would make every path inside it.
    if (std::strcmp(web->siteRoot, "/") == 0) {
        web->siteRoot[0] = '\0';
    }
    web->hasSite = true;
    return true;
}

// Room for every connection, when the soft limit can be raised to it.
void raiseFileLimit(int needed) {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < static_cast<rlim_t>(needed)) {
        files.rlim_cur = std::min(files.rlim_max, static_cast<rlim_t>(needed));
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

std::uint64_t tlsOption(bool tls) {
    return tls ? LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT : 0;
}

lws_context* makeContext(WebSide* web) {
    lws_context_creation_info info{};
    info.options =
        LWS_SERVER_OPTION_EXPLICIT_VHOSTS | LWS_SERVER_OPTION_DISABLE_IPV6 | tlsOption(web->tls);
    info.user = web;
    info.uid = -1;
    info.gid = -1;
    info.max_http_header_data = kHeadRoom;
    // Every connection may be reading its head at once: with fewer, the
    // slow ones from a few addresses took every place, and the others'
    // requests waited for one (kHeadRoom each, taken as they come).
    info.max_http_header_pool = static_cast<unsigned short>(
        std::min<std::size_t>(USHRT_MAX, web->admission.connections.size()));
    info.pt_serv_buf_size = kFileChunk;
    return lws_create_context(&info);
}

// The server listens itself (webListen) and hands libwebsockets each
// connection it takes, so the limits hold before anything is read, and no
// interface lookup is needed for --address (it asks the kernel over netlink,
// which the service's sandbox refuses).
lws_vhost* makeVhost(lws_context* context, const char* cert, const char* key) {
    lws_context_creation_info vhost{};
    vhost.port = CONTEXT_PORT_NO_LISTEN_SERVER;
    vhost.protocols = kProtocols;
    // libwebsockets reads the TLS option on the vhost too: without it the
    // certificate is ignored and the port speaks plain HTTP.
    vhost.options = LWS_SERVER_OPTION_DISABLE_IPV6 | tlsOption(cert != nullptr);
    vhost.vhost_name = "brevalis";
    vhost.ssl_cert_filepath = cert;
    vhost.ssl_private_key_filepath = key;
    // HTTP/1.1 alone: a WebSocket is an upgrade of it, as every browser asks.
    vhost.alpn = "http/1.1";
    vhost.keepalive_timeout = kHttpSeconds;
    vhost.timeout_secs = kHttpSeconds;
    vhost.timeout_secs_ah_idle = kHttpSeconds;
    vhost.retry_and_idle_policy = &kIdle;
    return lws_create_vhost(context, &vhost);
}

}  // namespace

void webInit(WebSide* web, int wsSlots, int perAddress, WebListener listener) {
    web->listener = listener;
    const auto slots = static_cast<std::size_t>(wsSlots);
    // Left untouched until a game uses its part: the memory comes as games do,
    // never beyond this.
    web->gameBytes.reset(new std::uint8_t[slots * kWsGameBytes]);
    web->games.resize(slots);
    for (std::size_t k = 0; k < slots; ++k) {
        web->games[k] = wsGameOn(web->gameBytes.get() + k * kWsGameBytes);
    }
    admissionInit(&web->admission, wsSlots + kSpareConnections,
                  perAddress + kSpareConnectionsPerAddress);
    web->draining = 0;
    web->counts = WebCounts{};
}

bool webPrepare(WebSide* web, const char* site, const char* cert, const char* key, char* failure,
                std::size_t size) {
    web->listening = -1;
    if (site != nullptr && !siteReadable(web, site, failure, size)) {
        return false;
    }
    web->tls = cert != nullptr;
    if (web->tls && !certificateLoads(cert, key, failure, size)) {
        return false;
    }
    // Two for each connection: libwebsockets' and the server's hold on it.
    raiseFileLimit(2 * static_cast<int>(web->admission.connections.size()) + kFdReserve);
    lws_set_log_level(LLL_ERR, keepLwsLine);
    web->context = makeContext(web);
    if (web->context == nullptr) {
        std::snprintf(failure, size, "cannot start libwebsockets: %s", lwsLastError);
        return false;
    }
    web->vhost = makeVhost(web->context, cert, key);
    if (web->vhost == nullptr) {
        std::snprintf(failure, size, "cannot start TLS: %s", lwsLastError);
        return false;
    }
    return true;
}

bool webListen(WebSide* web, const char* address, std::uint16_t port, int enetSocket, char* failure,
               std::size_t size) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    if (address != nullptr) {
        inet_pton(AF_INET, address, &at.sin_addr);
    }
    const int one = 1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        listen(fd, SOMAXCONN) != 0) {
        std::snprintf(failure, size, "cannot open TCP port %u: %s", port, std::strerror(errno));
        if (fd >= 0) {
            close(fd);
        }
        return false;
    }
    // libwebsockets polls the listening socket, and a copy of ENet's, beside
    // its connections, and closes both when it ends.
    lws_sock_file_fd_type watched{};
    watched.filefd = fd;
    web->listenWatch =
        lws_adopt_descriptor_vhost(web->vhost, LWS_ADOPT_RAW_FILE_DESC, watched, kWatch, nullptr);
    if (web->listenWatch == nullptr) {
        close(fd);
        std::snprintf(failure, size, "cannot watch TCP port %u", port);
        return false;
    }
    web->listening = fd;
    watched.filefd = fcntl(enetSocket, F_DUPFD_CLOEXEC, 0);
    web->enetWatch = watched.filefd < 0
                         ? nullptr
                         : lws_adopt_descriptor_vhost(web->vhost, LWS_ADOPT_RAW_FILE_DESC, watched,
                                                      kWatch, nullptr);
    if (web->enetWatch == nullptr) {
        std::snprintf(failure, size, "cannot watch the UDP port");
        return false;
    }
    web->wake.context = web->context;
    web->beat.context = web->context;
    onBeat(&web->beat.sul);
    return true;
}

void webTurn(WebSide* web, Millis waitMs) {
    const Millis wait = std::clamp<Millis>(waitMs, 1, kBeatMs);
    lws_sul_schedule(web->context, 0, &web->wake.sul, onWake, wait * LWS_US_PER_MS);
    lws_service(web->context, 0);
}

int webTakeGame(WebSide* web, lws* wsi, Endpoint from) {
    for (std::size_t k = 0; k < web->games.size(); ++k) {
        if (!web->games[k].used) {
            wsOpen(&web->games[k], wsi, from, clockNow());
            ++web->counts.wsGames;
            return static_cast<int>(k);
        }
    }
    return -1;
}

bool webQueue(WebSide* web, int game, const std::uint8_t* bytes, std::size_t size,
              Urgency urgency) {
    return wsQueue(&web->games[game], bytes, size, urgency, clockNow(), web->stopping);
}

void webDrain(WebSide* web, Millis now) {
    for (Connection& c : web->admission.connections) {
        if (web->draining == 0) {
            return;
        }
        if (!c.open || c.drainBy == 0) {
            continue;
        }
        SendQueue queue{};
        const bool sent = !readSendQueue(c.socket, &queue) || queue.queued == 0;
        if (!sent && queue.acked != c.acked) {
            c.acked = queue.acked;
            c.drainBy = now + kDrainMs;  // read, slowly: its place stays held
        }
        if (!sent && now < c.drainBy) {
            continue;
        }
        if (!sent) {
            ++web->counts.tcpUnread;
            resetConnection(c.socket);
            c.socket = -1;
        }
        forget(web, &c);
    }
}

namespace {

// Whether the open connection's kernel queue held bytes it took nothing of
// for kDrainMs: a download never read.
bool unreadFor(Connection* c, Millis now) {
    SendQueue queue{};
    if (c->socket < 0 || !readSendQueue(c->socket, &queue) || queue.queued == 0 ||
        queue.acked != c->acked) {
        c->acked = queue.acked;
        c->stuckUntil = 0;
        return false;
    }
    c->stuckUntil = c->stuckUntil == 0 ? now + kDrainMs : c->stuckUntil;
    return now >= c->stuckUntil;
}

}  // namespace

void webJudgeConnections(WebSide* web, Millis now) {
    for (Connection& c : web->admission.connections) {
        if (!c.open || c.wsi == nullptr) {
            continue;
        }
        const bool slow = !c.asked && now - c.openedAt >= kHttpSeconds * 1000;
        // A WebSocket game is judged by its own rule (wsOverdue).
        c.unread = !slow && c.game < 0 && unreadFor(&c, now);
        if (slow || c.unread) {
            lws_set_timeout(c.wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
        }
    }
}

void webNoteSendQueues(WebSide* web, Millis now) {
    for (WsGame& g : web->games) {
        SendQueue queue{};
        if (g.used && g.wsi != nullptr && readSendQueue(lws_get_socket_fd(g.wsi), &queue)) {
            wsNoteSendQueue(&g, queue.queued, queue.acked, now);
        }
    }
}

void webResumeAccepting(WebSide* web, Millis now) {
    if (web->acceptResumes != 0 && now >= web->acceptResumes) {
        web->acceptResumes = 0;
        lws_rx_flow_control(web->listenWatch, 1);
    }
}

void webStop(WebSide* web) {
    web->stopping = true;
    if (web->context == nullptr) {
        return;
    }
    // The WebSocket games hear the server goes, within a short while.
    bool any = false;
    for (WsGame& g : web->games) {
        if (g.used && g.wsi != nullptr) {
            g.closing = true;
            lws_callback_on_writable(g.wsi);
            any = true;
        }
    }
    const Millis until = clockNow() + kStopDrain;
    while (any && clockNow() < until) {
        webTurn(web, 10);
        any = false;
        for (const WsGame& g : web->games) {
            any = any || (g.used && g.wsi != nullptr);
        }
    }
    lws_sul_cancel(&web->wake.sul);
    lws_sul_cancel(&web->beat.sul);
    lws_context_destroy(web->context);
    // What is still draining goes out on its own: the server goes.
    for (Connection& c : web->admission.connections) {
        if (c.open) {
            forget(web, &c);
        }
    }
    web->context = nullptr;
    web->vhost = nullptr;
    web->enetWatch = nullptr;
    web->listenWatch = nullptr;
    web->listening = -1;
}
