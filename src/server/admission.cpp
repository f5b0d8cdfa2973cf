/*
 * Bounds the connections held at once, in all and for one host, with two tables sized once and
 * then reused in place. The caller asks admits() first, since admissionOpen() does not look at
 * perAddress, and hands each record back once through admissionClose(), which lowers both counts.
 */
#include "server/admission.h"

namespace {

// An entry whose count fell to 0 keeps its old host, so the count is tested too: such an entry is
// free.
ConnectionsFrom* connectionsFrom(std::vector<ConnectionsFrom>& from, std::uint32_t host) {
    for (ConnectionsFrom& c : from) {
        if (c.count > 0 && c.host == host) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace

void admissionInit(Admission* admission, int most, int perAddress) {
    const auto size = static_cast<std::size_t>(most);
    admission->connections.assign(size, Connection{});
    admission->from.assign(size, ConnectionsFrom{});
    admission->open = 0;
    admission->perAddress = perAddress;
}

bool admits(const Admission& admission, Endpoint from) {
    int same = 0;
    for (const ConnectionsFrom& c : admission.from) {
        same = c.count > 0 && c.host == from.host ? c.count : same;
    }
    return admission.open < static_cast<int>(admission.connections.size()) &&
           same < admission.perAddress;
}

// Ports are ignored when counting, so two connections from one host share an entry with count 2.
// Null comes back before anything is changed.
Connection* admissionOpen(Admission* admission, Endpoint from) {
    Connection* free = nullptr;
    for (Connection& c : admission->connections) {
        if (!c.open) {
            free = &c;
            break;
        }
    }
    ConnectionsFrom* same = connectionsFrom(admission->from, from.host);
    for (ConnectionsFrom& c : admission->from) {
        same = same == nullptr && c.count == 0 ? &c : same;
    }
    // Both tables hold as many as the connections admits() lets in.
    if (free == nullptr || same == nullptr) {
        return nullptr;
    }
    same->host = from.host;
    ++same->count;
    *free = Connection{true, from, -1, -1, nullptr, 0, false, 0, 0, 0, false};
    ++admission->open;
    return free;
}

void admissionClose(Admission* admission, Connection* connection) {
    ConnectionsFrom* same = connectionsFrom(admission->from, connection->from.host);
    if (same != nullptr) {
        --same->count;
    }
    connection->open = false;
    --admission->open;
}
