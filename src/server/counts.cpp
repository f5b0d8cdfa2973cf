/*
 * Turns the server's figures into two texts: one line for the log and a page in Prometheus' text
 * format. Nothing here changes a count; both read the same ServerFigures, and take their lists of
 * closings, refusals and drops from the same tables, so a reason added to a table reaches the page
 * without another edit. For the page, writeMetrics() passes one bounded Text through a function
 * for each group, and these append through family(), one() and counters(). The log line goes
 * straight to its stream in pieces.
 */
#include "server/counts.h"

#include <algorithm>
#include <cstdarg>
#include <initializer_list>

#include "meet/reasons.h"

namespace {

// Why a message from a game was dropped: its words on the counts line (none:
// shown among the watchers' counts) and on /metrics.
struct DropReason {
    const char* counted;
    const char* metric;
    // Reads the count when the text is made, so the table itself holds no state and can be
    // constexpr; the lambdas capture nothing and therefore convert to this pointer.
    std::uint32_t (*count)(const LobbyCounts& c);
};

// The order here is the order in both texts. The metric word becomes a label's value, so changing
// one starts a new time series for whoever collects the page.
constexpr DropReason kDrops[] = {
    {"length", "length",
     [](const LobbyCounts& c) { return c.malformed[static_cast<int>(Malformed::kLength)]; }},
    {"kind", "kind",
     [](const LobbyCounts& c) { return c.malformed[static_cast<int>(Malformed::kKind)]; }},
    {"value", "value",
     [](const LobbyCounts& c) { return c.malformed[static_cast<int>(Malformed::kValue)]; }},
    {"unexpected", "unexpected", [](const LobbyCounts& c) { return c.unexpected; }},
    {"over rate", "over_rate", [](const LobbyCounts& c) { return c.overRate; }},
    {"backlog", "backlog", [](const LobbyCounts& c) { return c.backlog; }},
    {nullptr, "upload", [](const LobbyCounts& c) { return c.uploadsDropped; }},
};

// The enum's value is the index, so the array in LobbyCounts must have a place for each Closing.
std::uint32_t closedFor(const LobbyCounts& c, Closing why) {
    return c.closed[static_cast<int>(why)];
}

std::uint32_t refusedFor(const LobbyCounts& c, Refusal why) {
    return c.refused[static_cast<int>(why)];
}

// Appends to a bounded buffer; what does not fit is cut, never overrun.
struct Text {
    // The caller's buffer, not owned; it must outlive the Text.
    char* out;
    std::size_t size;
    // Characters written so far, without the terminating zero: the next add() starts on that zero
    // and overwrites it.
    std::size_t used;

    // The format attribute lets the compiler check arguments against the format; it counts from 2
    // because the hidden this is argument 1.
    void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // One byte is kept for the terminator. The sum is written this way round because size - 1
        // would wrap for a size of 0, which returns here.
        if (used + 1 >= size) {
            return;
        }
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(out + used, size - used, format, args);
        va_end(args);
        if (n > 0) {
            // vsnprintf returns the length the whole text would have had, not what it wrote, hence
            // the clamp. With size 10, used 6 and a text of 8, three characters and the zero fit,
            // and used becomes 9 rather than 14; from then on add() returns at once. A negative
            // result, an error, leaves used alone.
            used = std::min(size - 1, used + static_cast<std::size_t>(n));
        }
    }
};

// Prometheus wants these two lines once for a metric, ahead of its samples, so a metric with
// several labels calls this before its loop and not inside it.
void family(Text* t, const char* name, const char* type, const char* help) {
    t->add("# HELP %s %s\n# TYPE %s %s\n", name, help, name, type);
}

struct Labelled {
    const char* label;
    std::uint32_t value;
};

// One sample for each label under a single heading, such as brevalis_http_errors_total{code="404"}
// 3. Labels are written without escaping, so they must hold no quote, backslash or line break.
void counters(Text* t, const char* name, const char* key, const char* help,
              std::initializer_list<Labelled> values) {
    family(t, name, "counter", help);
    for (const Labelled& v : values) {
        t->add("%s{%s=\"%s\"} %u\n", name, key, v.label, v.value);
    }
}

// Takes a long so that int gauges and 32-bit counters share one format; larger types are cast by
// the caller.
void one(Text* t, const char* name, const char* type, const char* help, long value) {
    family(t, name, type, help);
    t->add("%s %ld\n", name, value);
}

// Counted afresh from the slots at each call, so there is no running total to keep in step when a
// game comes or goes.
void games(Text* t, const ServerFigures& f) {
    long enet = 0;
    long websocket = 0;
    for (std::size_t slot = 0; slot < f.lobby.games.size(); ++slot) {
        if (f.lobby.games[slot].connected) {
            // The slot's number alone tells the transport: with enetSlots 64, slot 63 is ENet's
            // and slot 64 a WebSocket's. The conditional yields the variable itself, which is then
            // incremented.
            ++(static_cast<int>(slot) < f.enetSlots ? enet : websocket);
        }
    }
    family(t, "brevalis_games", "gauge", "Games connected now, by transport.");
    t->add("brevalis_games{transport=\"enet\"} %ld\n", enet);
    t->add("brevalis_games{transport=\"websocket\"} %ld\n", websocket);
}

void lobby(Text* t, const ServerFigures& f) {
    const LobbyCounts& c = f.lobby.counts;
    one(t, "brevalis_rooms_open", "gauge", "Rooms live now, waiting for their guest or playing.",
        lobbyLiveRooms(f.lobby));
    games(t, f);
    one(t, "brevalis_rooms_opened_total", "counter", "Rooms opened.", c.opened);
    one(t, "brevalis_rooms_joined_total", "counter", "Rooms whose guest came.", c.joined);
    counters(t, "brevalis_rooms_total", "way", "Rooms whose match went direct, or relayed.",
             {{"direct", c.roomsDirect}, {"relayed", c.roomsRelayed}});
    family(t, "brevalis_rooms_closed_total", "counter", "Rooms closed, by why.");
    // Reasons that never happened are written too, as 0, so each series exists before its first
    // event.
    for (const Closing why : kClosings) {
        t->add("brevalis_rooms_closed_total{why=\"%s\"} %u\n", closingWords(why).metric,
               closedFor(c, why));
    }
    one(t, "brevalis_relayed_packets_total", "counter",
        "Packets relayed from one game to the other.", c.relayedPackets);
    family(t, "brevalis_refused_total", "counter", "Opens, joins and games turned down, by why.");
    for (const Refusal why : kRefusals) {
        t->add("brevalis_refused_total{reason=\"%s\"} %u\n", refusalWords(why).metric,
               refusedFor(c, why));
    }
    family(t, "brevalis_dropped_total", "counter", "Messages from games dropped, by why.");
    for (const DropReason& drop : kDrops) {
        t->add("brevalis_dropped_total{reason=\"%s\"} %u\n", drop.metric, drop.count(c));
    }
}

void watchers(Text* t, const ServerFigures& f) {
    const LobbyCounts& c = f.lobby.counts;
    one(t, "brevalis_watchers", "gauge", "Watchers seated now, in every room.",
        lobbyWatchers(f.lobby));
    one(t, "brevalis_watchers_seated_total", "counter", "Seats given to watchers.", c.seated);
    one(t, "brevalis_watchers_unread_total", "counter",
        "Watchers dropped for taking nothing while they lacked something.", c.watchersUnread);
    one(t, "brevalis_record_bytes", "gauge",
        "Bytes of the watched matches' records held: their starts and inputs.",
        static_cast<long>(lobbyRecordBytes(f.lobby)));
}

void web(Text* t, const ServerFigures& f) {
    const WebCounts& w = f.web;
    one(t, "brevalis_http_requests_total", "counter", "HTTP requests.", w.requests);
    // The gzipped files are among the files, so they are taken off to keep the two labels from
    // overlapping: 10 files with 4 gzipped give identity 6 and gzip 4. The log line shows 10 and 4
    // instead.
    counters(t, "brevalis_http_files_total", "encoding", "Files of the page served.",
             {{"identity", w.files - w.gzipped}, {"gzip", w.gzipped}});
    one(t, "brevalis_http_not_modified_total", "counter",
        "Files not sent: the browser's copy, by its tag, is the file (304).", w.notModified);
    counters(t, "brevalis_http_errors_total", "code", "HTTP requests answered with an error.",
             {{"403", w.forbidden},
              {"404", w.missing},
              {"405", w.otherMethod},
              {"431", w.headTooLarge}});
    one(t, "brevalis_http_slow_total", "counter",
        "TCP connections closed without a request's headers whole in time.", w.httpSlow);
    one(t, "brevalis_connections_open", "gauge",
        "TCP connections open now, and closed ones whose last bytes go out.", f.connectionsOpen);
    one(t, "brevalis_connections_draining", "gauge",
        "TCP connections closed whose last bytes go out now.", f.connectionsDraining);
    one(t, "brevalis_connections_refused_total", "counter",
        "TCP connections closed at once: too many, or too many from one address.",
        w.connectionsRefused);
    one(t, "brevalis_connections_unread_total", "counter",
        "TCP connections reset for leaving what was sent to them unread after their close.",
        w.tcpUnread);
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

void udp(Text* t, const ServerFigures& f) {
    const EnetCounts& e = f.enet;
    one(t, "brevalis_udp_half_open", "gauge",
        "ENet connections answered whose acknowledgement has not come yet.", f.halfOpen);
    counters(t, "brevalis_udp_requests_refused_total", "bound",
             "ENet connection requests dropped: half-open bound of the address or its /24.",
             {{"address", e.refusedAddress}, {"network", e.refusedNetwork}});
    one(t, "brevalis_udp_half_open_aged_total", "counter",
        "Half-open ENet connections let go for not completing in time.", e.aged);
    one(t, "brevalis_enet_silent_total", "counter",
        "Games on ENet dropped for saying nothing in their first seconds.", e.silent);
}

void logLines(Text* t, const ServerFigures& f) {
    one(t, "brevalis_log_lines_held_back_total", "counter",
        "Lines of the log held back past their address' budget, told in a summary.",
        static_cast<long>(f.logHeldBack));
}

}  // namespace

// The line is built by several writes and only the last ends it, so nothing else may write to the
// stream in between. Its "games" is the lobby's own connected count, while the page counts
// connected slots by transport.
void printCounts(const ServerFigures& f, std::FILE* out) {
    const LobbyCounts& c = f.lobby.counts;
    const WebCounts& w = f.web;
    std::fprintf(out,
                 "counts: games %u rooms %d opened %u joined %u"
                 " | rooms direct %u rooms relayed %u relayed packets %u | closed:",
                 c.connected, lobbyLiveRooms(f.lobby), c.opened, c.joined, c.roomsDirect,
                 c.roomsRelayed, c.relayedPackets);
    for (const Closing why : kClosings) {
        std::fprintf(out, " %s %u", closingWords(why).counted, closedFor(c, why));
    }
    std::fputs(" | refused:", out);
    for (const Refusal why : kRefusals) {
        std::fprintf(out, " %s %u", refusalWords(why).counted, refusedFor(c, why));
    }
    std::fputs(" | dropped:", out);
    for (const DropReason& drop : kDrops) {
        // A null word must not reach %s; that count is printed further on as "uploads dropped".
        if (drop.counted != nullptr) {
            std::fprintf(out, " %s %u", drop.counted, drop.count(c));
        }
    }
    std::fprintf(out,
                 " | watchers: seated %d seats given %u unread %u uploads dropped %u"
                 " record bytes %zu",
                 lobbyWatchers(f.lobby), c.seated, c.watchersUnread, c.uploadsDropped,
                 lobbyRecordBytes(f.lobby));
    std::fprintf(out,
                 " | http: requests %u files %u gzip %u not modified %u not found %u forbidden %u"
                 " method %u too large %u slow %u"
                 " | tcp: open %d refused %u draining %d unread %u"
                 " | websocket: games %u upgrades refused %u oversized %u text %u pieces %u"
                 " silent %u unread %u",
                 w.requests, w.files, w.gzipped, w.notModified, w.missing, w.forbidden,
                 w.otherMethod, w.headTooLarge, w.httpSlow, f.connectionsOpen, w.connectionsRefused,
                 f.connectionsDraining, w.tcpUnread, w.wsGames, w.upgradesRefused, w.wsOversized,
                 w.wsText, w.wsPieces, w.wsSilent, w.wsUnread);
    std::fprintf(out,
                 " | udp: half-open %d refused address %u network %u let go %u"
                 " | enet: said nothing %u",
                 f.halfOpen, f.enet.refusedAddress, f.enet.refusedNetwork, f.enet.aged,
                 f.enet.silent);
    // uint64_t is a different type from one platform to another, so the cast makes it match %llu.
    std::fprintf(out, " | log: held back %llu\n", static_cast<unsigned long long>(f.logHeldBack));
    // A stream to a file or pipe is usually buffered in blocks; the flush makes the line appear
    // now rather than when the block fills.
    std::fflush(out);
}

// The length leaves out the terminating zero. A page too long for the buffer is cut, perhaps in
// the middle of a line, and then the length is size - 1, the only sign of it.
std::size_t writeMetrics(const ServerFigures& f, char* out, std::size_t size) {
    Text t{out, size, 0};
    // Leaves an empty string even if nothing is appended; with size 0 there is no byte to write,
    // and out is not touched at all.
    if (size > 0) {
        out[0] = '\0';
    }
    lobby(&t, f);
    watchers(&t, f);
    web(&t, f);
    udp(&t, f);
    logLines(&t, f);
    return t.used;
}
