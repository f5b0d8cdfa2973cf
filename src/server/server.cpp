#include "server/server.h"

#include <algorithm>

#include "server/counts.h"
#include "server/games.h"

namespace {

constexpr int kEventsPerPass = 4096;   // so a flood cannot hold the pass forever
constexpr Millis kTickEvery = 5;       // ENet's resends and timeouts, well inside its own
constexpr Millis kExpiryEvery = 1000;  // a room waits minutes: a second late is nothing
constexpr int kPortTries = 8;          // a free UDP port whose TCP twin is taken: draw again

// Everything ENet has, taken; the watchers handed on what came for them.
void serviceEnet(Server* server) {
    ENetEvent e;
    for (int events = 0; events <= kEventsPerPass && enetNext(&server->enet, &e); ++events) {
        serverTakeEnetEvent(server, e);
    }
    enetKeepHalfOpen(&server->enet, clockNow());
    serverHandOn(server, clockNow());
    enetFlush(&server->enet);
}

// What the UDP side dropped since the last summary, one line for all: a
// flood of forged requests writes a line every kSummaryEvery, not one a
// datagram; a quiet server writes none.
void sumUpEnet(Server* server, Millis now) {
    EnetSide* enet = &server->enet;
    if (now < enet->summaryDue) {
        return;
    }
    const EnetCounts& c = enet->counts;
    const EnetCounts& was = enet->summed;
    const EnetCounts since{c.refusedAddress - was.refusedAddress,
                           c.refusedNetwork - was.refusedNetwork, c.aged - was.aged,
                           c.silent - was.silent};
    if (since.refusedAddress + since.refusedNetwork + since.aged + since.silent == 0) {
        return;
    }
    if (server->log != nullptr) {
        std::fprintf(server->log,
                     "udp: connection requests refused %u (address %u, network %u),"
                     " half-open let go %u, silent games dropped %u\n",
                     since.refusedAddress + since.refusedNetwork, since.refusedAddress,
                     since.refusedNetwork, since.aged, since.silent);
        std::fflush(server->log);
    }
    enet->summed = c;
    enet->summaryDue = now + kSummaryEvery;
}

// The clocks: ENet's own every few milliseconds, the rooms' and the
// WebSocket games' every second.
void tick(Server* server) {
    serviceEnet(server);
    const Millis now = clockNow();
    if (now >= server->expiryDue) {
        server->expiryDue = now + kExpiryEvery;
        serverCloseExpired(server, now);
        webJudgeConnections(&server->web, now);
        webNoteSendQueues(&server->web, now);
        serverCheckWebSockets(server, now);
        serverCheckEnetGames(server, now);
        sumUpEnet(server, now);
        webResumeAccepting(&server->web, now);
    }
    webDrain(&server->web, now);
    enetFlush(&server->enet);
}

ServerFigures figuresOf(const Server& server) {
    return ServerFigures{server.lobby,         server.web.counts,         server.web.admission.open,
                         server.web.draining,  server.enetSlots,          server.enet.counts,
                         server.enet.halfOpen, server.logBudgets.heldBack};
}

}  // namespace

void serverInitTables(Server* server, const LobbyLimits& limits, int enetSlots, RandomSource random,
                      std::FILE* log) {
    server->log = log;
    server->enetSlots = enetSlots;
    const int wsSlots = limits.games + kSpareSlots;
    lobbyInit(&server->lobby, limits, enetSlots + wsSlots, random);
    webInit(&server->web, wsSlots, limits.gamesPerAddress, serverWebListener(server));
    // Every address that holds a game at once has a line budget of its own.
    logBudgetsInit(&server->logBudgets, enetSlots + wsSlots, limits.gamesPerAddress, clockNow());
}

bool serverStart(Server* server, const ServerOptions& options, RandomSource random,
                 std::FILE* log) {
    server->failure[0] = '\0';
    serverInitTables(server, options.limits, options.limits.games + kSpareSlots, random, log);
    if (!enetReady() || !webPrepare(&server->web, options.site, options.cert, options.key,
                                    server->failure, sizeof server->failure)) {
        if (server->failure[0] == '\0') {
            std::snprintf(server->failure, sizeof server->failure, "cannot start ENet");
        }
        return false;
    }
    // UDP first: with port 0 the kernel picks it, then TCP takes the same
    // number, or another draw when that one is taken. One game more from an
    // address than the lobby allows, so that one hears why; ENet ignores the
    // rest.
    const int tries = options.port == 0 ? kPortTries : 1;
    for (int k = 0; k < tries; ++k) {
        std::uint16_t port = options.port;
        if (!enetOpen(&server->enet, options.address, server->enetSlots,
                      options.limits.gamesPerAddress + 1, &port)) {
            std::snprintf(server->failure, sizeof server->failure, "cannot open UDP port %u",
                          options.port);
            break;
        }
        if (webListen(&server->web, options.address, port, server->enet.host->socket,
                      server->failure, sizeof server->failure)) {
            server->tickDue = clockNow() + kTickEvery;
            return true;
        }
        enetClose(&server->enet);
    }
    webStop(&server->web);
    return false;
}

std::uint16_t serverPort(const Server& server) {
    return enetPort(server.enet);
}

void serverPass(Server* server, Millis waitMs) {
    const Millis untilTick = std::max<Millis>(0, server->tickDue - clockNow());
    webTurn(&server->web, std::min(waitMs, untilTick));
    if (server->web.enetWaiting) {
        server->web.enetWaiting = false;
        serviceEnet(server);
    }
    logBudgetsSweep(&server->logBudgets, clockNow(), server->log);
    if (clockNow() >= server->tickDue) {
        server->tickDue = clockNow() + kTickEvery;
        tick(server);
    }
}

void serverPrintCounts(const Server& server, std::FILE* out) {
    printCounts(figuresOf(server), out);
}

std::size_t serverWriteMetrics(const Server& server, char* out, std::size_t size) {
    return writeMetrics(figuresOf(server), out, size);
}

void serverStop(Server* server) {
    server->stopping = true;
    webStop(&server->web);
    enetClose(&server->enet);
}
