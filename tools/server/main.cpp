// brevalis-server: the lobby where two games meet by a room's code, and the
// relay between them when they cannot reach each other. SIGUSR1 prints the
// counts; SIGINT and SIGTERM end it, printing them once more.

#include <csignal>
#include <cstdio>

#include "server/server.h"

namespace {

volatile std::sig_atomic_t stopAsked = 0;
volatile std::sig_atomic_t countsAsked = 0;

void onStop(int) {
    stopAsked = 1;
}

void onCounts(int) {
    countsAsked = 1;
}

void catchSignal(int number, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    ServerOptions options;
    char error[160];
    if (!readServerOptions(argc, argv, &options, error, sizeof error)) {
        std::fprintf(stderr,
                     "brevalis-server: %s\n"
                     "usage: brevalis-server [--port N (%u)] [--address IP] [--rooms N]"
                     " [--games N] [--games-per-address N] [--packets-per-second N]"
                     " [--failed-codes-per-minute N]\n",
                     error, kLobbyPort);
        return 2;
    }
    catchSignal(SIGINT, onStop);
    catchSignal(SIGTERM, onStop);
    catchSignal(SIGUSR1, onCounts);
    Server server{};
    if (!serverStart(&server, options, systemRandom(), stdout)) {
        std::fprintf(stderr, "brevalis-server: cannot open UDP port %u\n", options.port);
        return 1;
    }
    std::printf("listening on UDP port %u\n", serverPort(server));
    std::fflush(stdout);
    while (stopAsked == 0) {
        serverPass(&server, 50);
        if (countsAsked != 0) {
            countsAsked = 0;
            serverPrintCounts(server, stdout);
        }
    }
    serverPrintCounts(server, stdout);
    serverStop(&server);
    return 0;
}
