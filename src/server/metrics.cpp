// /metrics: every count of the server in Prometheus' text format, the same
// figures as the counts line, for a club's monitoring to scrape.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>

#include "server/server.h"

namespace {

// Appends to a bounded buffer; what does not fit is cut, never overrun.
struct Text {
    // The caller's buffer, borrowed: nothing here allocates, grows or frees it.
    char* out;
    std::size_t size;
    // Characters written so far, the closing NUL not counted. With a size above zero it never
    // passes size - 1, so out + used stays inside the buffer.
    std::size_t used;

    void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // The last byte belongs to the NUL, so a buffer of 100 is full at 99 used. Written as a
        // sum, the test also holds for size 0, where size - 1 would wrap around to a huge number.
        if (used + 1 >= size) {
            return;
        }
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(out + used, size - used, format, args);
        va_end(args);
        if (n > 0) {
            // vsnprintf returns the length it wanted, not what it wrote: with size 100, used 90
            // and a text of 30 the sum is 120, and the cap makes it 99. Without the cap the length
            // handed back in the end would run past the buffer.
            used = std::min(size - 1, used + static_cast<std::size_t>(n));
        }
    }
};

// The format wants this head once per name, ahead of the name's samples, so one, counters and
// games call it before they add theirs. The help goes out unescaped: keep newlines and backslashes
// out of it.
void family(Text* t, const char* name, const char* type, const char* help) {
    t->add("# HELP %s %s\n# TYPE %s %s\n", name, help, name, type);
}

struct Labelled {
    const char* label;
    std::uint32_t value;
};

// One metric split by a single label: key "encoding" with {"gzip", 3} gives name{encoding="gzip"}
// 3. Labels are written as they stand, so they must hold no quote, backslash or newline. The type
// is fixed to counter; a split gauge has to write its own lines, as games does.
void counters(Text* t, const char* name, const char* key, const char* help,
              std::initializer_list<Labelled> values) {
    family(t, name, "counter", help);
    for (const Labelled& v : values) {
        t->add("%s{%s=\"%s\"} %u\n", name, key, v.label, v.value);
    }
}

// A metric with a single sample and no label. The value is a long so that counts of different
// widths fit one signature and one %ld.
void one(Text* t, const char* name, const char* type, const char* help, long value) {
    family(t, name, type, help);
    t->add("%s %ld\n", name, value);
}

void games(Text* t, const Server& server) {
    long enet = 0;
    long websocket = 0;
    for (std::size_t slot = 0; slot < server.lobby.games.size(); ++slot) {
        if (server.lobby.games[slot].connected) {
            // The slot's number alone tells the transport: with 72 ENet slots, slot 71 counts as
            // ENet and slot 72 as WebSocket. Both branches are long variables, so the increment
            // lands on the chosen one.
            ++(static_cast<int>(slot) < server.enetSlots ? enet : websocket);
        }
    }
    family(t, "brevalis_games", "gauge", "Games connected now, by transport.");
    t->add("brevalis_games{transport=\"enet\"} %ld\n", enet);
    t->add("brevalis_games{transport=\"websocket\"} %ld\n", websocket);
}

void lobby(Text* t, const Server& server) {
    const LobbyCounts& c = server.lobby.counts;
    // The counts are arrays indexed by the reason's enum value; these three keep the casts out of
    // the tables below. They hold a reference into server, and are used only within this call.
    const auto closed = [&c](Closing why) { return c.closed[static_cast<int>(why)]; };
    const auto refused = [&c](Refusal why) { return c.refused[static_cast<int>(why)]; };
    const auto malformed = [&c](Malformed why) { return c.malformed[static_cast<int>(why)]; };
    one(t, "brevalis_rooms_open", "gauge", "Rooms live now, waiting for their guest or playing.",
        lobbyLiveRooms(server.lobby));
    games(t, server);
    one(t, "brevalis_rooms_opened_total", "counter", "Rooms opened.", c.opened);
    one(t, "brevalis_rooms_joined_total", "counter", "Rooms whose guest came.", c.joined);
    counters(t, "brevalis_rooms_total", "way", "Rooms whose match went direct, or relayed.",
             {{"direct", c.roomsDirect}, {"relayed", c.roomsRelayed}});
    counters(t, "brevalis_rooms_closed_total", "why", "Rooms closed, by why.",
             {{"host_left", closed(Closing::kHostLeft)},
              {"guest_left", closed(Closing::kGuestLeft)},
              {"expired", closed(Closing::kExpired)}});
    one(t, "brevalis_relayed_packets_total", "counter",
        "Packets relayed from one game to the other.", c.relayedPackets);
    counters(t, "brevalis_refused_total", "reason", "Opens, joins and games turned down, by why.",
             {{"no_such_room", refused(Refusal::kNoSuchRoom)},
              {"room_taken", refused(Refusal::kRoomTaken)},
              {"version", refused(Refusal::kVersion)},
              {"server_full", refused(Refusal::kServerFull)},
              {"too_many_tries", refused(Refusal::kTooManyTries)},
              {"crowded", refused(Refusal::kCrowded)},
              {"already_in", refused(Refusal::kAlreadyIn)},
              {"no_seat", refused(Refusal::kNoSeat)}});
    // Three reasons come from the malformed array and four from counters of their own, but they
    // share one name, so that a sum over the label gives all the drops.
    counters(t, "brevalis_dropped_total", "reason", "Messages from games dropped, by why.",
             {{"length", malformed(Malformed::kLength)},
              {"kind", malformed(Malformed::kKind)},
              {"value", malformed(Malformed::kValue)},
              {"unexpected", c.unexpected},
              {"over_rate", c.overRate},
              {"backlog", c.backlog},
              {"upload", c.uploadsDropped}});
}

void watchers(Text* t, const Server& server) {
    const LobbyCounts& c = server.lobby.counts;
    one(t, "brevalis_watchers", "gauge", "Watchers seated now, in every room.",
        lobbyWatchers(server.lobby));
    one(t, "brevalis_watchers_seated_total", "counter", "Seats given to watchers.", c.seated);
    one(t, "brevalis_watchers_unread_total", "counter",
        "Watchers dropped for taking nothing while they lacked something.", c.watchersUnread);
    one(t, "brevalis_record_bytes", "gauge",
        "Bytes of the watched matches' records held: their starts and inputs.",
        static_cast<long>(lobbyRecordBytes(server.lobby)));
}

void web(Text* t, const Server& server) {
    const WebCounts& w = server.web;
    one(t, "brevalis_http_requests_total", "counter", "HTTP requests.", w.requests);
    // The files count includes the gzipped ones, so the difference is what went out plain: 10
    // files with 4 gzipped give 6 and 4, and the two samples add up to 10 again.
    counters(t, "brevalis_http_files_total", "encoding", "Files of the page served.",
             {{"identity", w.files - w.gzipped}, {"gzip", w.gzipped}});
    counters(t, "brevalis_http_errors_total", "code", "HTTP requests answered with an error.",
             {{"403", w.forbidden}, {"404", w.missing}, {"405", w.otherMethod}});
    one(t, "brevalis_connections_open", "gauge", "TCP connections open now.",
        server.connectionsOpen);
    one(t, "brevalis_connections_refused_total", "counter",
        "TCP connections closed at once: too many, or too many from one address.",
        w.connectionsRefused);
    one(t, "brevalis_websocket_upgrades_refused_total", "counter",
        "WebSockets refused: another path than /lobby, or no game slot.", w.upgradesRefused);
    one(t, "brevalis_websocket_games_total", "counter", "Games that came on a WebSocket.",
        w.wsGames);
    counters(t, "brevalis_websocket_closed_total", "why",
             "WebSocket games closed for what they did.",
             {{"oversized", w.wsOversized},
              {"text", w.wsText},
              {"pieces", w.wsPieces},
              {"silent", w.wsSilent},
              {"unread", w.wsUnread}});
}

}  // namespace

// Returns the length without the NUL. A return of size - 1 means the buffer was filled, and the
// text may end in the middle of a line.
std::size_t serverWriteMetrics(const Server& server, char* out, std::size_t size) {
    Text t{out, size, 0};
    // Terminated before anything is added, so out is a string whatever follows. With size 0 there
    // is no byte to write, add does nothing, and the result is 0.
    if (size > 0) {
        out[0] = '\0';
    }
    lobby(&t, server);
    watchers(&t, server);
    web(&t, server);
    return t.used;
}
