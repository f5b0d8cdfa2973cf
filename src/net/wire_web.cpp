// The page's wire: one WebSocket to the lobby server that served the page
// (<emscripten/websocket.h>), one binary message per lobby message. The
// browser calls back between two frames: the callbacks only note what
// happened and keep each message in the link's ring, which the link's
// service empties once a frame. The page never reaches the other game but
// through the server: kOpen or kJoin without an address of its own, then
// every packet inside kRelay, or kRelayQuick for its inputs.

#include <emscripten/websocket.h>

#include <cstdio>

#include "net/link.h"
#include "platform/page.h"

namespace {

constexpr const char* kLobbyPath = "/lobby";
constexpr const char* kLobbySubprotocol = "brevalis-lobby";
constexpr unsigned short kNormalClosure = 1000;
constexpr std::size_t kUrlMax = 16 + kHostNameMax + kPageHostMax;

// ws://SERVER:PORT/lobby, or wss:// for a page that came over https; false
// for a page that came from no server at all.
bool lobbyUrl(const MeetingPlace& place, char* out, std::size_t size) {
    const PageAddress page = pageAddress();
    if (!page.served) {
        return false;
    }
    const int n = std::snprintf(out, size, "%s://%s:%u%s", page.secure ? "wss" : "ws", place.server,
                                place.serverPort, kLobbyPath);
    return n > 0 && static_cast<std::size_t>(n) < size;
}

struct SocketCalls {
    em_websocket_open_callback_func open;
    em_websocket_message_callback_func message;
    em_websocket_close_callback_func close;
    em_websocket_error_callback_func error;
};

// A socket towards `url` whose events go to `calls` with `user`; 0 when the
// browser refuses to start one.
int openSocket(const char* url, void* user, const SocketCalls& calls) {
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url;
    attributes.protocols = kLobbySubprotocol;
    attributes.createOnMainThread = EM_TRUE;
    const int socket = emscripten_websocket_new(&attributes);
    if (socket <= 0) {
        return 0;
    }
    emscripten_websocket_set_onopen_callback(socket, user, calls.open);
    if (calls.message != nullptr) {
        emscripten_websocket_set_onmessage_callback(socket, user, calls.message);
    }
    emscripten_websocket_set_onclose_callback(socket, user, calls.close);
    emscripten_websocket_set_onerror_callback(socket, user, calls.error);
    return socket;
}

// --- Whether the page's server is the game's ---

ServerCheck serverCheck = ServerCheck::kAsking;
int probe = 0;
bool probeAsked = false;

void probeDone(ServerCheck found) {
    if (serverCheck == ServerCheck::kAsking) {
        serverCheck = found;
    }
    if (probe != 0) {
        emscripten_websocket_close(probe, kNormalClosure, nullptr);
        emscripten_websocket_delete(probe);
        probe = 0;
    }
}

EM_BOOL probeOpened(int, const EmscriptenWebSocketOpenEvent*, void*) {
    probeDone(ServerCheck::kThere);
    return EM_TRUE;
}

EM_BOOL probeClosed(int, const EmscriptenWebSocketCloseEvent*, void*) {
    probeDone(ServerCheck::kAbsent);
    return EM_TRUE;
}

EM_BOOL probeFailed(int, const EmscriptenWebSocketErrorEvent*, void*) {
    probeDone(ServerCheck::kAbsent);
    return EM_TRUE;
}

// --- The link's socket ---

// The link, when the event is of its current socket: one left behind by a
// link since opened again says nothing of it.
NetLink* linkOf(int socket, void* user) {
    NetLink* link = static_cast<NetLink*>(user);
    return link->wire.socket == socket ? link : nullptr;
}

EM_BOOL opened(int, const EmscriptenWebSocketOpenEvent* e, void* user) {
    if (NetLink* link = linkOf(e->socket, user)) {
        link->wire.opened = true;
        if (serverCheck == ServerCheck::kAsking) {
            serverCheck = ServerCheck::kThere;
        }
    }
    return EM_TRUE;
}

EM_BOOL arrived(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
    NetLink* link = linkOf(e->socket, user);
    if (link != nullptr && !link->wire.closed) {
        linkKeepArrival(link, &link->wire.ring, e->data, e->numBytes, e->isText != 0);
    }
    return EM_TRUE;
}

EM_BOOL closed(int, const EmscriptenWebSocketCloseEvent* e, void* user) {
    if (NetLink* link = linkOf(e->socket, user)) {
        link->wire.closed = true;
    }
    return EM_TRUE;
}

EM_BOOL failed(int, const EmscriptenWebSocketErrorEvent* e, void* user) {
    if (NetLink* link = linkOf(e->socket, user)) {
        link->wire.closed = true;
    }
    return EM_TRUE;
}

bool socketUp(const Wire& w) {
    return w.socket != 0 && w.opened && !w.closed;
}

}  // namespace

// --- The wire (net/link.h) ---

bool wireStart(NetLink*, bool, std::uint16_t) {
    return true;  // nothing of its own to open before the socket
}

LinkEnd wireMeet(NetLink* link, const MeetingPlace& place) {
    char url[kUrlMax];
    if (!lobbyUrl(place, url, sizeof url)) {
        return LinkEnd::kNoServer;
    }
    link->wire.socket = openSocket(url, link, SocketCalls{opened, arrived, closed, failed});
    return link->wire.socket != 0 ? LinkEnd::kNone : LinkEnd::kNoServer;
}

bool wireOpen(const NetLink* link) {
    return link->wire.socket != 0;
}

NetEvent wireService(NetLink* link, Packet* out) {
    Wire* w = &link->wire;
    if (w->opened && !w->upTold) {
        w->upTold = true;
        meetServerUp(link);
    }
    const NetEvent ev = linkTakeArrivals(link, &w->ring, out);
    if (ev != NetEvent::kNone) {
        return ev;
    }
    if (w->closed && !w->endTold) {
        w->endTold = true;
        return meetServerGone(link);
    }
    return NetEvent::kNone;
}

bool wireToOther(NetLink*, const std::uint8_t*, std::size_t, bool) {
    return false;  // no direct way
}

bool wireToServer(NetLink* link, const std::uint8_t* bytes, std::size_t size, bool) {
    // A socket still connecting would throw: nothing is sent before it opens.
    if (!socketUp(link->wire) || size == 0) {
        return false;
    }
    return emscripten_websocket_send_binary(link->wire.socket, const_cast<std::uint8_t*>(bytes),
                                            static_cast<std::uint32_t>(size)) ==
           EMSCRIPTEN_RESULT_SUCCESS;
}

Endpoint wireLocal(const NetLink*) {
    return Endpoint{0, 0};  // the server sees a page's game only itself
}

void wirePunch(NetLink*, const Endpoint&) {}

bool wireConnect(NetLink*, const Endpoint&) {
    return false;
}

void wireDropOther(NetLink*) {}

bool wireReaches(const NetLink* link, Way way) {
    return way == Way::kRelayed && socketUp(link->wire);
}

void wireLeaveOther(NetLink*, std::uint32_t) {}

void wireLeaveServer(NetLink* link, std::uint32_t) {
    // What was sent before leaves before the socket's close.
    if (link->wire.socket != 0 && !link->wire.closed) {
        emscripten_websocket_close(link->wire.socket, kNormalClosure, nullptr);
    }
}

void wireFlush(NetLink*) {}  // the browser sends as soon as it is asked

bool wireDrained(NetLink* link) {
    ringClear(&link->wire.ring);
    return link->wire.closed;
}

void wireClose(NetLink* link) {
    Wire* w = &link->wire;
    if (w->socket != 0) {
        if (!w->closed) {
            emscripten_websocket_close(w->socket, kNormalClosure, nullptr);
        }
        emscripten_websocket_delete(w->socket);
    }
    w->socket = 0;
    w->opened = false;
    w->closed = false;
    w->upTold = false;
    w->endTold = false;
    ringClear(&w->ring);
}

// --- No direct way in the page (net/transport.h) ---

bool netHost(NetLink* link, const char* address, std::uint16_t port, const Versions& ours) {
    linkOpen(link, address, port, ours);
    return linkFailed(link, LinkEnd::kPortClosed);
}

bool netJoin(NetLink* link, const char* address, std::uint16_t port, const Versions& ours) {
    linkOpen(link, address, port, ours);
    return linkFailed(link, LinkEnd::kNoSocket);
}

std::uint16_t netPort(const NetLink*) {
    return 0;
}

void netCheckServer(const MeetingPlace& place) {
    if (probeAsked) {
        return;
    }
    probeAsked = true;
    char url[kUrlMax];
    if (!lobbyUrl(place, url, sizeof url)) {
        serverCheck = ServerCheck::kAbsent;
        return;
    }
    probe = openSocket(url, nullptr, SocketCalls{probeOpened, nullptr, probeClosed, probeFailed});
    if (probe == 0) {
        serverCheck = ServerCheck::kAbsent;
    }
}

ServerCheck netServerCheck() {
    return serverCheck;
}
