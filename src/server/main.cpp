// brevalis-server: the lobby where two games meet by a room's code, and the
// relay between them when they cannot reach each other, and the seats of
// those who watch their match; on the same port number over TCP, the page's
// files, /metrics and games in a browser.
// SIGUSR1 prints the counts; SIGINT and SIGTERM end it, printing them once
// more. Its manual page is dist/brevalis-server.6.

#include <csignal>
#include <cstdio>
#include <cstring>

#include "server/server.h"

namespace {

// The handlers only set these flags and the loop in main acts on them, because printing or closing
// down is not allowed inside a signal handler. volatile makes the loop read them afresh each time.
volatile std::sig_atomic_t stopAsked = 0;
volatile std::sig_atomic_t countsAsked = 0;

void onStop(int) {
    stopAsked = 1;
}

void onCounts(int) {
    countsAsked = 1;
}

void catchSignal(int number, void (*handler)(int)) {
    // Zeroed flags leave the handler installed after it has run, so SIGUSR1 works again and again.
    // Without SA_RESTART, a wait that a signal interrupts may return early instead of being
    // resumed.
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

void printUsage(std::FILE* out) {
    std::fputs(
        "usage: brevalis-server [--port N] [--address IP] [--rooms N] [--games N]\n"
        "                       [--games-per-address N] [--packets-per-second N]\n"
        "                       [--failed-codes-per-minute N] [--watchers N]\n"
        "                       [--site DIR] [--cert FILE --key FILE]\n",
        out);
}

// The options with their defaults, then what the signals do.
void printHelp() {
    // The numbers shown come from defaultLimits, so the help follows a change there. The arguments
    // of printf must stay in the order of the conversions in the text.
    const LobbyLimits l = defaultLimits();
    printUsage(stdout);
    std::printf(
        "The lobby where two Brevalis games meet by a room's code, and the relay\n"
        "between them when they cannot reach each other; anyone with the code may\n"
        "watch their match. Games in a browser reach it on a WebSocket at /lobby, on\n"
        "the TCP port of the same number.\n"
        "  --port N                     UDP and TCP port, 0 for any free one (%u)\n"
        "  --address IP                 listen on this IPv4 address only (all of them)\n"
        "  --rooms N                    rooms open at once (%d)\n"
        "  --games N                    games connected at once (%d)\n"
        "  --games-per-address N        games connected from one address (%d)\n"
        "  --packets-per-second N       from one game, the rest dropped (%d)\n"
        "  --failed-codes-per-minute N  wrong codes from one address before its joins\n"
        "                               are refused for two minutes (%d)\n"
        "  --watchers N                 watchers seated at one match, 0 for none (%d)\n"
        "  --site DIR                   serve the page's files from DIR over HTTP (none:\n"
        "                               only /metrics)\n"
        "  --cert FILE --key FILE       HTTPS and wss:// with this certificate (PEM, its\n"
        "                               chain after it) and its key\n"
        "One line per event on standard output; SIGUSR1 prints the counts, SIGINT and\n"
        "SIGTERM print them and end it.\n",
        kLobbyPort, l.rooms, l.games, l.gamesPerAddress, l.packetsPerSecond, l.failedCodesPerMinute,
        l.watchersPerMatch);
}

}  // namespace

int main(int argc, char** argv) {
    // Known only as the sole argument; next to others, --help and --version go to
    // readServerOptions like the rest.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        printHelp();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("brevalis-server " BREVALIS_VERSION);
        return 0;
    }
    ServerOptions options;
    char error[160];
    if (!readServerOptions(argc, argv, &options, error, sizeof error)) {
        std::fprintf(stderr, "brevalis-server: %s\n", error);
        printUsage(stderr);
        // Exit status 2 means a wrong command line, 1 a server that could not start, and 0 a
        // normal end.
        return 2;
    }
    // Installed before the start, so a SIGINT that comes during it is remembered: the loop is then
    // skipped and the server still prints its counts and stops in order.
    catchSignal(SIGINT, onStop);
    catchSignal(SIGTERM, onStop);
    catchSignal(SIGUSR1, onCounts);
    Server server{};
    if (!serverStart(&server, options, systemRandom(), stdout)) {
        // The reason lives in the server itself, so it is printed before serverStop.
        std::fprintf(stderr, "brevalis-server: %s\n", server.failure);
        serverStop(&server);
        return 1;
    }
    // The port is asked of the running server, not taken from the options, where it may be 0 for
    // any free one.
    std::printf("listening on UDP port %u\n", serverPort(server));
    std::printf("serving %s on TCP port %u%s\n",
                options.cert != nullptr ? "https, wss" : "http, ws", serverPort(server),
                options.site != nullptr ? "" : " (no site)");
    // Standard output is buffered when it goes to a file or a pipe, so without this the lines
    // could stay unseen while the server runs.
    std::fflush(stdout);
    while (stopAsked == 0) {
        serverPass(&server, 50);
        if (countsAsked != 0) {
            // Cleared before printing, so a SIGUSR1 that arrives meanwhile brings another print.
            // Several that arrive within one pass are answered by one.
            countsAsked = 0;
            serverPrintCounts(server, stdout);
        }
    }
    serverPrintCounts(server, stdout);
    serverStop(&server);
    return 0;
}
