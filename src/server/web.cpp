#include "server/web.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "server/site.h"

namespace {

constexpr const char* kLobbyPath = "/lobby";
constexpr const char* kLobbySubprotocol = "brevalis-lobby";
constexpr const char* kWatch = "brevalis-watch";  // ENet's socket, the listening one
constexpr lws_usec_t kTickUs = 5000;           // ENet's resends and timeouts, well inside its own
constexpr unsigned short kHeaderBytes = 4096;  // of a request's headers lws keeps
constexpr unsigned short kHeaderPool = 64;     // requests whose headers are being read at once
constexpr unsigned kHttpSeconds = 5;           // to send headers, or to idle between requests
constexpr int kFdReserve = 64;                 // beside the connections: ENet, lws, the log
constexpr unsigned kFileChunk = 16 * 1024;     // a file goes out in pieces of this
constexpr Millis kStopDrain = 200;             // to tell the WebSocket games the server goes
constexpr std::size_t kHeadersRoom = 1024;     // an answer's headers, before its body
constexpr int kAcceptsPerTurn = 64;            // so a flood of connections cannot hold the loop
constexpr Millis kAcceptRest = 1000;           // out of descriptors: no accept for this long

// A WebSocket quiet this long is pinged, and closed when nothing comes back
// (browsers answer pings themselves).
const lws_retry_bo_t kIdle = {nullptr, 0, 0, 10, 20, 0};

Server* serverOf(lws* wsi) {
    return static_cast<Server*>(lws_context_user(lws_get_context(wsi)));
}

Connection* connectionOf(lws* wsi) {
    return static_cast<Connection*>(lws_get_opaque_user_data(wsi));
}

ConnectionsFrom* connectionsFrom(Server* server, std::uint32_t host) {
    for (ConnectionsFrom& c : server->connectionsFrom) {
        if (c.count > 0 && c.host == host) {
            return &c;
        }
    }
    return nullptr;
}

// A new TCP connection is kept only within the limits: so many in all, so
// many from one address.
bool admit(Server* server, Endpoint from) {
    const ConnectionsFrom* same = connectionsFrom(server, from.host);
    return server->connectionsOpen < static_cast<int>(server->connections.size()) &&
           (same == nullptr || same->count < server->connectionsPerAddress);
}

Connection* openConnection(Server* server, Endpoint from) {
    Connection* free = nullptr;
    for (Connection& c : server->connections) {
        if (!c.open) {
            free = &c;
            break;
        }
    }
    ConnectionsFrom* same = connectionsFrom(server, from.host);
    for (ConnectionsFrom& c : server->connectionsFrom) {
        same = same == nullptr && c.count == 0 ? &c : same;
    }
    // Both tables hold as many as the connections admit() lets in.
    if (free == nullptr || same == nullptr) {
        return nullptr;
    }
    same->host = from.host;
    ++same->count;
    *free = Connection{true, from, -1};
    ++server->connectionsOpen;
    return free;
}

void closeConnection(Server* server, Connection* connection);

// Takes the connections waiting on the listening socket: each within the
// limits goes to libwebsockets, with its place in the tables; the others are
// closed at once, before they cost more than their descriptor.
void acceptConnections(Server* server) {
    for (int k = 0; k < kAcceptsPerTurn; ++k) {
        sockaddr_in at{};
        socklen_t size = sizeof at;
        const int fd = accept4(server->listening, reinterpret_cast<sockaddr*>(&at), &size,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors: the waiting connection would wake the loop
            // at once, again and again; the listening socket rests a while.
            if (errno == EMFILE || errno == ENFILE) {
                lws_rx_flow_control(server->listenWatch, 0);
                server->acceptResumes = clockNow() + kAcceptRest;
            }
            return;
        }
        const Endpoint from{at.sin_addr.s_addr, ntohs(at.sin_port)};
        if (at.sin_family != AF_INET || !admit(server, from)) {
            ++server->web.connectionsRefused;
            close(fd);
            continue;
        }
        Connection* connection = openConnection(server, from);
        if (connection == nullptr) {
            ++server->web.connectionsRefused;
            close(fd);
            continue;
        }
        lws* wsi = lws_adopt_socket_vhost(server->vhost, fd);  // closes fd when it fails
        if (wsi == nullptr) {
            closeConnection(server, connection);
            continue;
        }
        lws_set_opaque_user_data(wsi, connection);
    }
}

void releaseGame(Server* server, Connection* connection) {
    if (connection->game >= 0) {
        serverWebSocketWent(server, connection->game);
        connection->game = -1;
    }
}

void closeConnection(Server* server, Connection* connection) {
    releaseGame(server, connection);
    ConnectionsFrom* same = connectionsFrom(server, connection->from.host);
    if (same != nullptr) {
        --same->count;
    }
    connection->open = false;
    --server->connectionsOpen;
}

int answerStatus(lws* wsi, unsigned code) {
    if (lws_return_http_status(wsi, code, nullptr) != 0) {
        return -1;
    }
    return lws_http_transaction_completed(wsi) != 0 ? -1 : 0;
}

bool headRequest(lws* wsi) {
    return lws_hdr_total_length(wsi, WSI_TOKEN_HEAD_URI) > 0;
}

int answerMetrics(Server* server, lws* wsi) {
    std::uint8_t* start = server->answer + LWS_PRE;
    std::uint8_t* body = start + kHeadersRoom;
    const std::size_t size =
        serverWriteMetrics(*server, reinterpret_cast<char*>(body), kAnswerMax - kHeadersRoom);
    std::uint8_t* p = start;
    std::uint8_t* end = body - LWS_PRE;
    const auto* noStore = reinterpret_cast<const unsigned char*>("no-store");
    if (lws_add_http_common_headers(wsi, HTTP_STATUS_OK, "text/plain; version=0.0.4", size, &p,
                                    end) != 0 ||
        lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>("cache-control:"),
                                    noStore, 8, &p, end) != 0 ||
        lws_finalize_write_http_header(wsi, start, &p, end) != 0) {
        return -1;
    }
    if (!headRequest(wsi) &&
        lws_write(wsi, body, size, LWS_WRITE_HTTP_FINAL) != static_cast<int>(size)) {
        return -1;
    }
    return lws_http_transaction_completed(wsi) != 0 ? -1 : 0;
}

enum class Found : std::uint8_t { kFile, kMissing, kRefused };

// The real path of file+suffix inside the site's folder: a regular file
// whose every link stays inside.
Found findInSite(const Server& server, const char* file, const char* suffix, char* real) {
    char joined[PATH_MAX];
    const int length =
        std::snprintf(joined, sizeof joined, "%s/%s%s", server.siteRoot, file, suffix);
    if (length < 0 || length >= static_cast<int>(sizeof joined)) {
        return Found::kRefused;
    }
    if (realpath(joined, real) == nullptr) {
        return errno == ENOENT || errno == ENOTDIR ? Found::kMissing : Found::kRefused;
    }
    const std::size_t root = std::strlen(server.siteRoot);
    struct stat st {};
    if (std::strncmp(real, server.siteRoot, root) != 0 || real[root] != '/' ||
        stat(real, &st) != 0 || !S_ISREG(st.st_mode)) {
        return Found::kRefused;
    }
    return Found::kFile;
}

// A .gz older than its file holds a page that is no more (the page built
// again without scripts/web.sh): the file itself is served instead.
bool packedIsFresh(const char* real, const char* packed) {
    struct stat file {};
    struct stat gz {};
    if (stat(real, &file) != 0 || stat(packed, &gz) != 0) {
        return false;
    }
    return gz.st_mtim.tv_sec > file.st_mtim.tv_sec ||
           (gz.st_mtim.tv_sec == file.st_mtim.tv_sec && gz.st_mtim.tv_nsec >= file.st_mtim.tv_nsec);
}

bool wantsGzip(lws* wsi) {
    char accept[256];
    return lws_hdr_copy(wsi, accept, sizeof accept, WSI_TOKEN_HTTP_ACCEPT_ENCODING) > 0 &&
           acceptsGzip(accept);
}

bool addHeader(lws* wsi, const char* name, const char* value, std::uint8_t** p, std::uint8_t* end) {
    return lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(name),
                                       reinterpret_cast<const unsigned char*>(value),
                                       static_cast<int>(std::strlen(value)), p, end) == 0;
}

int answerFile(Server* server, lws* wsi, const char* path) {
    char file[kSitePathMax + 1];
    if (!siteFileOf(path, file, sizeof file)) {
        ++server->web.forbidden;
        return answerStatus(wsi, HTTP_STATUS_FORBIDDEN);
    }
    char real[PATH_MAX];
    const Found found = findInSite(*server, file, "", real);
    if (found != Found::kFile) {
        ++(found == Found::kMissing ? server->web.missing : server->web.forbidden);
        return answerStatus(
            wsi, found == Found::kMissing ? HTTP_STATUS_NOT_FOUND : HTTP_STATUS_FORBIDDEN);
    }
    // The page's big files wait beside themselves gzipped (scripts/web.sh):
    // libwebsockets here compresses nothing on the fly.
    char packed[PATH_MAX];
    const bool gzip = wantsGzip(wsi) && findInSite(*server, file, ".gz", packed) == Found::kFile &&
                      packedIsFresh(real, packed);
    std::uint8_t headers[kHeadersRoom];
    std::uint8_t* p = headers;
    std::uint8_t* end = headers + sizeof headers;
    if (!addHeader(wsi, "vary:", "accept-encoding", &p, end) ||
        !addHeader(wsi, "x-content-type-options:", "nosniff", &p, end) ||
        (gzip && !addHeader(wsi, "content-encoding:", "gzip", &p, end))) {
        return -1;
    }
    ++server->web.files;
    server->web.gzipped += gzip ? 1 : 0;
    const int served =
        lws_serve_http_file(wsi, gzip ? packed : real, siteMediaType(file),
                            reinterpret_cast<const char*>(headers), static_cast<int>(p - headers));
    return served < 0 || (served > 0 && lws_http_transaction_completed(wsi) != 0) ? -1 : 0;
}

int answerHttp(Server* server, lws* wsi, const char* path) {
    ++server->web.requests;
    if (lws_hdr_total_length(wsi, WSI_TOKEN_GET_URI) <= 0 && !headRequest(wsi)) {
        ++server->web.otherMethod;
        lws_return_http_status(wsi, HTTP_STATUS_METHOD_NOT_ALLOWED, nullptr);
        return -1;  // a body may follow: not worth reading
    }
    if (std::strcmp(path, "/metrics") == 0) {
        return answerMetrics(server, wsi);
    }
    if (!server->hasSite) {
        ++server->web.missing;
        return answerStatus(wsi, HTTP_STATUS_NOT_FOUND);
    }
    return answerFile(server, wsi, path);
}

bool freeGame(const Server& server) {
    for (const WsGame& g : server.ws) {
        if (!g.used) {
            return true;
        }
    }
    return false;
}

// Only /lobby becomes a WebSocket, and only while a game slot is free.
int confirmUpgrade(Server* server, lws* wsi, const char* to) {
    char path[64];
    const bool lobby = lws_hdr_copy(wsi, path, sizeof path, WSI_TOKEN_GET_URI) > 0 &&
                       std::strcmp(path, kLobbyPath) == 0 && std::strcmp(to, "websocket") == 0;
    if (lobby && freeGame(*server)) {
        return 0;
    }
    ++server->web.upgradesRefused;
    lws_return_http_status(wsi, lobby ? HTTP_STATUS_SERVICE_UNAVAILABLE : HTTP_STATUS_FORBIDDEN,
                           nullptr);
    return 1;
}

int gameCame(Server* server, lws* wsi) {
    Connection* connection = connectionOf(wsi);
    if (connection == nullptr) {
        return -1;
    }
    connection->game = serverWebSocketCame(server, wsi, connection->from);
    return connection->game < 0 ? -1 : 0;
}

int closeFor(lws* wsi, lws_close_status status, const char* why) {
    lws_close_reason(wsi, status, reinterpret_cast<unsigned char*>(const_cast<char*>(why)),
                     std::strlen(why));
    return -1;
}

int takePiece(Server* server, lws* wsi, const void* in, std::size_t size) {
    const Connection* connection = connectionOf(wsi);
    if (connection == nullptr || connection->game < 0) {
        return -1;
    }
    WsGame& g = server->ws[connection->game];
    switch (wsTakePiece(&g, static_cast<const std::uint8_t*>(in), size,
                        lws_is_first_fragment(wsi) != 0, lws_is_final_fragment(wsi) != 0,
                        lws_frame_is_binary(wsi) != 0)) {
        case WsPiece::kMore:
            return 0;
        case WsPiece::kWhole:
            serverTakeWebSocketMessage(server, connection->game);
            return 0;
        case WsPiece::kOversized:
            ++server->lobby.counts.malformed[static_cast<int>(Malformed::kLength)];
            ++server->web.wsOversized;
            return closeFor(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, "too long");
        case WsPiece::kText:
            ++server->web.wsText;
            return closeFor(wsi, LWS_CLOSE_STATUS_UNACCEPTABLE_OPCODE, "binary only");
        case WsPiece::kTooMany:
            ++server->web.wsPieces;
            return closeFor(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, "too many pieces");
    }
    return -1;
}

int writeNext(Server* server, lws* wsi) {
    const Connection* connection = connectionOf(wsi);
    if (connection == nullptr || connection->game < 0) {
        return 0;
    }
    const WsGame& g = server->ws[connection->game];
    const std::size_t size = serverNextForWebSocket(server, connection->game);
    if (size == 0) {
        if (!g.closing) {
            return 0;
        }
        // Everything it was told is out: now the close.
        return server->stopping ? closeFor(wsi, LWS_CLOSE_STATUS_GOINGAWAY, "server stops")
                                : closeFor(wsi, LWS_CLOSE_STATUS_NORMAL, "refused");
    }
    if (lws_write(wsi, server->frame + LWS_PRE, size, LWS_WRITE_BINARY) < static_cast<int>(size)) {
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
                closeConnection(serverOf(wsi), connection);
            }
            return 0;
        case LWS_CALLBACK_HTTP:
            return answerHttp(serverOf(wsi), wsi, static_cast<const char*>(in));
        case LWS_CALLBACK_HTTP_CONFIRM_UPGRADE:
            return confirmUpgrade(serverOf(wsi), wsi, static_cast<const char*>(in));
        case LWS_CALLBACK_ESTABLISHED:
            return gameCame(serverOf(wsi), wsi);
        case LWS_CALLBACK_RECEIVE:
            return takePiece(serverOf(wsi), wsi, in, size);
        case LWS_CALLBACK_SERVER_WRITEABLE:
            return writeNext(serverOf(wsi), wsi);
        case LWS_CALLBACK_CLOSED:
            if (Connection* connection = connectionOf(wsi)) {
                releaseGame(serverOf(wsi), connection);
            }
            return 0;
        case LWS_CALLBACK_RAW_RX_FILE:
            if (wsi == serverOf(wsi)->listenWatch) {
                acceptConnections(serverOf(wsi));
            } else {
                serverServiceEnet(serverOf(wsi));
            }
            return 0;
        default:
            break;
    }
    return lws_callback_http_dummy(wsi, reason, user, in, size);
}

const lws_protocols kProtocols[] = {
    {"http", onEvent, 0, 0, 0, nullptr, 0},
    {kLobbySubprotocol, onEvent, 0, kMessageMax, 0, nullptr, 0},
    {kWatch, onEvent, 0, 0, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

void onTick(lws_sorted_usec_list_t* sul) {
    Server* server = reinterpret_cast<ServerTimer*>(sul)->server;
    serverTick(server);
    lws_sul_schedule(server->context, 0, &server->tick.sul, onTick, kTickUs);
}

void onWake(lws_sorted_usec_list_t*) {}

// libwebsockets' own lines: kept, not printed, for the one line a failed
// start prints.
char lwsLastError[200];

void keepLwsLine(int, const char* line) {
    std::snprintf(lwsLastError, sizeof lwsLastError, "%s", line);
}

bool certificateLoads(const char* cert, const char* key, char* failure, std::size_t size) {
    SSL_CTX* tls = SSL_CTX_new(TLS_server_method());
    if (tls == nullptr) {
        std::snprintf(failure, size, "cannot start TLS");
        return false;
    }
    // A key behind a passphrase is refused rather than asked for.
    SSL_CTX_set_default_passwd_cb(tls, [](char*, int, int, void*) { return 0; });
    const char* what = nullptr;
    const char* file = nullptr;
    for (const char* named : {cert, key}) {
        if (std::FILE* readable = std::fopen(named, "r")) {
            std::fclose(readable);
        } else if (what == nullptr) {
            std::snprintf(failure, size, "cannot read %s: %s", named, std::strerror(errno));
            what = "";
        }
    }
    if (what != nullptr) {
        SSL_CTX_free(tls);
        return false;
    }
    if (SSL_CTX_use_certificate_chain_file(tls, cert) != 1) {
        what = "cannot load the certificate";
        file = cert;
    } else if (SSL_CTX_use_PrivateKey_file(tls, key, SSL_FILETYPE_PEM) != 1) {
        what = "cannot load the key";
        file = key;
    } else if (SSL_CTX_check_private_key(tls) != 1) {
        what = "the key does not match the certificate:";
        file = key;
    }
    if (what != nullptr) {
        char reason[160];
        ERR_error_string_n(ERR_peek_last_error(), reason, sizeof reason);
        std::snprintf(failure, size, "%s %s (%s)", what, file, reason);
    }
    ERR_clear_error();
    SSL_CTX_free(tls);
    return what == nullptr;
}

bool siteReadable(Server* server, const char* site) {
    struct stat st {};
    if (realpath(site, server->siteRoot) == nullptr || stat(server->siteRoot, &st) != 0 ||
        !S_ISDIR(st.st_mode)) {
        std::snprintf(server->failure, sizeof server->failure,
                      "the site %s is no folder that can be read", site);
        return false;
    }
    // "/" itself as the root would make every path inside it.
    if (std::strcmp(server->siteRoot, "/") == 0) {
        server->siteRoot[0] = '\0';
    }
    server->hasSite = true;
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

}  // namespace

void webInitTables(Server* server, const LobbyLimits& limits, int wsSlots) {
    const std::size_t each = kOutboxBytes + kMessageMax;
    const auto slots = static_cast<std::size_t>(wsSlots);
    // Left untouched until a game uses its part: the memory comes as games do,
    // never beyond this.
    server->wsBytes.reset(new std::uint8_t[slots * each]);
    server->ws.assign(slots, WsGame{});
    for (std::size_t k = 0; k < slots; ++k) {
        std::uint8_t* base = server->wsBytes.get() + k * each;
        server->ws[k].outbox = outboxOn(base);
        server->ws[k].incoming = base + kOutboxBytes;
    }
    const std::size_t connections = slots + kSpareConnections;
    server->connections.assign(connections, Connection{});
    server->connectionsFrom.assign(connections, ConnectionsFrom{});
    server->connectionsOpen = 0;
    server->connectionsPerAddress = limits.gamesPerAddress + kSpareConnectionsPerAddress;
    server->web = WebCounts{};
}

bool webPrepare(Server* server, const ServerOptions& options) {
    server->listening = -1;
    if (options.site != nullptr && !siteReadable(server, options.site)) {
        return false;
    }
    server->tls = options.cert != nullptr;
    if (server->tls &&
        !certificateLoads(options.cert, options.key, server->failure, sizeof server->failure)) {
        return false;
    }
    raiseFileLimit(static_cast<int>(server->connections.size()) + kFdReserve);
    lws_set_log_level(LLL_ERR, keepLwsLine);
    const std::uint64_t tls = server->tls ? LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT : 0;
    lws_context_creation_info info{};
    info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS | LWS_SERVER_OPTION_DISABLE_IPV6 | tls;
    info.user = server;
    info.uid = -1;
    info.gid = -1;
    info.max_http_header_data = kHeaderBytes;
    info.max_http_header_pool = kHeaderPool;
    info.pt_serv_buf_size = kFileChunk;
    server->context = lws_create_context(&info);
    if (server->context == nullptr) {
        std::snprintf(server->failure, sizeof server->failure, "cannot start libwebsockets: %s",
                      lwsLastError);
        return false;
    }
    // The server listens itself (webListen) and hands libwebsockets each
    // connection it takes, so the limits hold before anything is read, and
    // no interface lookup is needed for --address (it asks the kernel over
    // netlink, which the service's sandbox refuses).
    lws_context_creation_info vhost{};
    vhost.port = CONTEXT_PORT_NO_LISTEN_SERVER;
    vhost.protocols = kProtocols;
    // libwebsockets reads the TLS option on the vhost too: without it the
    // certificate is ignored and the port speaks plain HTTP.
    vhost.options = LWS_SERVER_OPTION_DISABLE_IPV6 | tls;
    vhost.vhost_name = "brevalis";
    vhost.ssl_cert_filepath = options.cert;
    vhost.ssl_private_key_filepath = options.key;
    // HTTP/1.1 alone: a WebSocket is an upgrade of it, as every browser asks.
    vhost.alpn = "http/1.1";
    vhost.keepalive_timeout = kHttpSeconds;
    vhost.timeout_secs = kHttpSeconds;
    vhost.timeout_secs_ah_idle = kHttpSeconds;
    vhost.retry_and_idle_policy = &kIdle;
    server->vhost = lws_create_vhost(server->context, &vhost);
    if (server->vhost == nullptr) {
        std::snprintf(server->failure, sizeof server->failure, "cannot start TLS: %s",
                      lwsLastError);
        return false;
    }
    return true;
}

bool webListen(Server* server, const ServerOptions& options, std::uint16_t port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    if (options.address != nullptr) {
        inet_pton(AF_INET, options.address, &at.sin_addr);
    }
    const int one = 1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        listen(fd, SOMAXCONN) != 0) {
        std::snprintf(server->failure, sizeof server->failure, "cannot open TCP port %u: %s", port,
                      std::strerror(errno));
        if (fd >= 0) {
            close(fd);
        }
        return false;
    }
    // libwebsockets polls the listening socket, and a copy of ENet's, beside
    // its connections, and closes both when it ends.
    lws_sock_file_fd_type watched{};
    watched.filefd = fd;
    server->listenWatch = lws_adopt_descriptor_vhost(server->vhost, LWS_ADOPT_RAW_FILE_DESC,
                                                     watched, kWatch, nullptr);
    if (server->listenWatch == nullptr) {
        close(fd);
        std::snprintf(server->failure, sizeof server->failure, "cannot watch TCP port %u", port);
        return false;
    }
    server->listening = fd;
    watched.filefd = fcntl(server->host->socket, F_DUPFD_CLOEXEC, 0);
    server->enetWatch = watched.filefd < 0
                            ? nullptr
                            : lws_adopt_descriptor_vhost(server->vhost, LWS_ADOPT_RAW_FILE_DESC,
                                                         watched, kWatch, nullptr);
    if (server->enetWatch == nullptr) {
        std::snprintf(server->failure, sizeof server->failure, "cannot watch the UDP port");
        return false;
    }
    server->tick.server = server;
    server->wake.server = server;
    lws_sul_schedule(server->context, 0, &server->tick.sul, onTick, kTickUs);
    return true;
}

void webPass(Server* server, Millis waitMs) {
    const Millis wait = waitMs < 0 ? 0 : waitMs;
    lws_sul_schedule(server->context, 0, &server->wake.sul, onWake, wait * LWS_US_PER_MS);
    lws_service(server->context, 0);
}

bool webQueue(Server* server, int game, const std::uint8_t* bytes, std::size_t size,
              Urgency urgency) {
    WsGame& g = server->ws[game];
    if (!g.used || g.killed) {
        return false;
    }
    const bool wasEmpty = outboxEmpty(g.outbox);
    if (!outboxPush(&g.outbox, bytes, size, urgency)) {
        return false;
    }
    if (wasEmpty) {
        g.waitingSince = clockNow();
    }
    if (g.wsi != nullptr && !server->stopping) {
        lws_callback_on_writable(g.wsi);
    }
    return true;
}

int webTakeGame(Server* server, lws* wsi, Endpoint from) {
    for (std::size_t k = 0; k < server->ws.size(); ++k) {
        WsGame& g = server->ws[k];
        if (!g.used) {
            const Millis now = clockNow();
            g = WsGame{
                true,       wsi, from, false, false, false, now, now, outboxOn(g.outbox.ring),
                g.incoming, 0,   0};
            ++server->web.wsGames;
            return static_cast<int>(k);
        }
    }
    return -1;
}

void webCloseWhenTold(Server* server, int game) {
    WsGame& g = server->ws[game];
    g.closing = true;
    if (g.wsi != nullptr) {
        lws_callback_on_writable(g.wsi);
    }
}

void webCheckGames(Server* server, Millis now) {
    if (server->acceptResumes != 0 && now >= server->acceptResumes) {
        server->acceptResumes = 0;
        lws_rx_flow_control(server->listenWatch, 1);
    }
    for (std::size_t k = 0; k < server->ws.size(); ++k) {
        const WsGame& g = server->ws[k];
        if (!g.used || g.killed) {
            continue;
        }
        const bool silent = !g.spoke && !g.closing && now - g.openedAt >= kFirstMessageWithin;
        const bool unread = !outboxEmpty(g.outbox) && now - g.waitingSince >= kUnreadMax;
        if (!silent && !unread) {
            continue;
        }
        ++(silent ? server->web.wsSilent : server->web.wsUnread);
        const int slot = server->enetSlots + static_cast<int>(k);
        if (unread && lobbyWatching(server->lobby, slot) >= 0) {
            ++server->lobby.counts.watchersUnread;
        }
        webKill(server, static_cast<int>(k));
    }
}

void webKill(Server* server, int game) {
    WsGame& g = server->ws[game];
    g.killed = true;
    if (g.wsi != nullptr) {
        lws_set_timeout(g.wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
    }
}

void serverTakeWebSocketMessage(Server* server, int game) {
    WsGame& g = server->ws[game];
    g.spoke = true;
    serverTakeMessage(server, server->enetSlots + game, g.incoming, g.incomingSize,
                      Delivery{true, 0, 0});
    // What it relayed to a game on ENet goes at once, not at the next tick.
    if (server->host != nullptr) {
        enet_host_flush(server->host);
    }
}

std::size_t serverNextForWebSocket(Server* server, int game) {
    WsGame& g = server->ws[game];
    const std::size_t size = outboxPop(&g.outbox, server->frame + LWS_PRE);
    if (size > 0) {
        g.waitingSince = clockNow();
    }
    return size;
}

void serverWebSocketWent(Server* server, int game) {
    WsGame& g = server->ws[game];
    if (!g.used) {
        return;
    }
    serverGameLeft(server, server->enetSlots + game);
    g.used = false;
    g.wsi = nullptr;
    g.outbox = outboxOn(g.outbox.ring);
}

WsPiece wsTakePiece(WsGame* game, const std::uint8_t* bytes, std::size_t size, bool first,
                    bool final, bool binary) {
    if (first) {
        game->incomingSize = 0;
        game->pieces = 0;
    }
    if (!binary) {
        return WsPiece::kText;
    }
    if (++game->pieces > kPiecesMax) {
        return WsPiece::kTooMany;
    }
    if (size > kMessageMax - game->incomingSize) {
        return WsPiece::kOversized;
    }
    std::memcpy(game->incoming + game->incomingSize, bytes, size);
    game->incomingSize += size;
    return final ? WsPiece::kWhole : WsPiece::kMore;
}

void webStop(Server* server) {
    if (server->context == nullptr) {
        return;
    }
    lws_sul_cancel(&server->tick.sul);
    // The WebSocket games hear the server goes, within a short while.
    bool any = false;
    for (std::size_t k = 0; k < server->ws.size(); ++k) {
        if (server->ws[k].used && server->ws[k].wsi != nullptr) {
            server->ws[k].closing = true;
            lws_callback_on_writable(server->ws[k].wsi);
            any = true;
        }
    }
    const Millis until = clockNow() + kStopDrain;
    while (any && clockNow() < until) {
        webPass(server, 10);
        any = false;
        for (const WsGame& g : server->ws) {
            any = any || (g.used && g.wsi != nullptr);
        }
    }
    lws_sul_cancel(&server->wake.sul);
    lws_context_destroy(server->context);
    server->context = nullptr;
    server->vhost = nullptr;
    server->enetWatch = nullptr;
    server->listenWatch = nullptr;
    server->listening = -1;
}
