/*
 * Runs WebSocket client connections on libwebsockets, with one WsClient record holding the state
 * of each. wsClientConnect ties the record to its connection, and onClientEvent then finds it
 * again on each event: it sets the flags, gathers received fragments into whole messages, and
 * sends queued ones frame by frame. wsClientSend only queues, so the bytes leave while the caller
 * runs wsClientService. The record must stay at the same address while its connection lives,
 * because lws holds a pointer to it.
 */
#include "ws_client.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

WsClient* clientOf(lws* wsi) {
    return static_cast<WsClient*>(lws_get_opaque_user_data(wsi));
}

// lws may hand one message over in several calls. A first fragment clears whatever an unfinished
// message left, and only the final one moves the bytes to `got`, so its readers see no half
// message.
void keepWhole(WsClient* c, lws* wsi, const void* in, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(in);
    if (lws_is_first_fragment(wsi) != 0) {
        c->partial.clear();
    }
    c->partial.insert(c->partial.end(), bytes, bytes + size);
    if (lws_is_final_fragment(wsi) != 0) {
        c->got.push_back(c->partial);
        c->partial.clear();
    }
}

int writeFront(WsClient* c, lws* wsi) {
    if (c->toSend.empty()) {
        return 0;
    }
    WsOutgoing& front = c->toSend.front();
    const std::size_t pieces = static_cast<std::size_t>(std::max(1, front.pieces));
    // Rounding up makes the pieces cover the whole message: 10 bytes in 3 pieces give each = 4 and
    // frames of 4, 4 and 2. For 5 bytes in 4 pieces each is 2, and the min below stops `at` at 5,
    // so the last frame is empty.
    const std::size_t each = (front.bytes.size() + pieces - 1) / pieces;
    const std::size_t at =
        std::min(front.bytes.size(), static_cast<std::size_t>(c->pieceSent) * each);
    const std::size_t size = std::min(each, front.bytes.size() - at);
    // lws_write puts the frame header into the LWS_PRE bytes before the payload, so they must
    // belong to the buffer.
    std::vector<std::uint8_t> frame(LWS_PRE + size);
    std::copy_n(front.bytes.begin() + static_cast<std::ptrdiff_t>(at), size,
                frame.begin() + LWS_PRE);
    const bool last = static_cast<std::size_t>(c->pieceSent) + 1 >= pieces;
    // The first frame carries the message type, later ones go as continuations, and only the last
    // is marked final.
    const int flags =
        lws_write_ws_flags(front.text ? LWS_WRITE_TEXT : LWS_WRITE_BINARY, c->pieceSent == 0, last);
    if (lws_write(wsi, frame.data() + LWS_PRE, size, static_cast<lws_write_protocol>(flags)) <
        static_cast<int>(size)) {
        // A nonzero return from the callback makes lws close the connection.
        return -1;
    }
    ++c->pieceSent;
    if (last) {
        c->toSend.pop_front();
        c->pieceSent = 0;
    }
    // One frame goes out per writable event, so the next frame or message needs a new request.
    if (!c->toSend.empty()) {
        lws_callback_on_writable(wsi);
    }
    return 0;
}

int onClientEvent(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t size) {
    WsClient* c = wsi != nullptr ? clientOf(wsi) : nullptr;
    switch (reason) {
        case LWS_CALLBACK_CLIENT_ESTABLISHED:
            if (c != nullptr) {
                c->connected = true;
                if (!c->toSend.empty()) {
                    lws_callback_on_writable(wsi);
                }
            }
            return 0;
        case LWS_CALLBACK_CLIENT_RECEIVE:
            if (c != nullptr) {
                keepWhole(c, wsi, in, size);
            }
            return 0;
        case LWS_CALLBACK_CLIENT_WRITEABLE:
            return c != nullptr ? writeFront(c, wsi) : 0;
        case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
            // The status comes high byte first: 0x03 0xE8 gives 3 * 256 + 232 = 1000. A close
            // without a status leaves closeCode as it was.
            if (c != nullptr && size >= 2) {
                const auto* status = static_cast<const std::uint8_t*>(in);
                c->closeCode = static_cast<std::uint16_t>(status[0] << 8 | status[1]);
            }
            return 0;
        case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
            if (c != nullptr) {
                c->failed = true;
                c->closed = true;
                c->wsi = nullptr;
            }
            return 0;
        case LWS_CALLBACK_CLIENT_CLOSED:
            if (c != nullptr) {
                c->closed = true;
                c->wsi = nullptr;
            }
            return 0;
        case LWS_CALLBACK_WSI_DESTROY:
            if (c != nullptr) {
                c->closed = true;
                // The connection is gone after this event; a null wsi keeps wsClientSend and
                // wsClientDrop from using it.
                c->wsi = nullptr;
            }
            return 0;
        default:
            break;
    }
    return lws_callback_http_dummy(wsi, reason, user, in, size);
}

const lws_protocols kClientProtocols[] = {
    {"brevalis-lobby", onClientEvent, 0, 4096, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

}  // namespace

lws_context* wsClientContext(const char* caFile) {
    lws_set_log_level(LLL_ERR, nullptr);
    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = kClientProtocols;
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6 |
                   (caFile != nullptr ? LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT : 0);
    info.client_ssl_ca_filepath = caFile;
    info.uid = -1;
    info.gid = -1;
    return lws_create_context(&info);
}

bool wsClientConnect(lws_context* context, WsClient* client, const WsPlace& place, bool tls) {
    lws_client_connect_info info{};
    info.context = context;
    info.address = place.address;
    info.port = place.port;
    info.path = place.path;
    info.host = place.address;
    info.origin = place.address;
    info.protocol = place.protocol;
    // Binds the connection to the entry of that name in kClientProtocols, so onClientEvent gets
    // its events even when no subprotocol is asked for.
    info.local_protocol_name = "brevalis-lobby";
    info.iface = place.from;
    // The certificate names 127.0.0.1 as an IP address, which the name
    // check does not read; the chain is still checked against the CA.
    info.ssl_connection = tls ? LCCSCF_USE_SSL | LCCSCF_SKIP_SERVER_CERT_HOSTNAME_CHECK : 0;
    info.pwsi = &client->wsi;
    info.opaque_user_data = client;
    return lws_client_connect_via_info(&info) != nullptr;
}

void wsClientSend(WsClient* client, const std::uint8_t* bytes, std::size_t size, bool text,
                  int pieces) {
    client->toSend.push_back(
        WsOutgoing{std::vector<std::uint8_t>(bytes, bytes + size), text, pieces});
    // Before the handshake ends the message just waits in the queue; the established event then
    // asks for the first write.
    if (client->connected && client->wsi != nullptr) {
        lws_callback_on_writable(client->wsi);
    }
}

void wsClientService(lws_context* context, int waitMs) {
    // lws waits for its own timers only: a timer of ours bounds the wait.
    static lws_sorted_usec_list_t wake;
    lws_sul_schedule(
        context, 0, &wake, [](lws_sorted_usec_list_t*) {},
        static_cast<lws_usec_t>(std::max(0, waitMs)) * LWS_US_PER_MS);
    lws_service(context, 0);
    // Another event can end the wait early, so the timer is taken off the context's list before
    // returning.
    lws_sul_cancel(&wake);
}

void wsClientDrop(WsClient* client) {
    if (client->wsi != nullptr) {
        // The connection is closed inside this call, so its closing events have already run when
        // it returns.
        lws_set_timeout(client->wsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_SYNC);
    }
}

bool readServerPlace(const char* text, std::string* address, int* port) {
    const char* colon = std::strrchr(text, ':');
    if (colon == nullptr) {
        return false;
    }
    address->assign(text, colon);
    *port = std::atoi(colon + 1);
    // atoi gives 0 for text that starts with no number, so "host:" is refused here too. The
    // address is already written by then, so use the results only on true.
    return *port > 0 && *port < 65536;
}
