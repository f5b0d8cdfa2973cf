// udp_relay: forwards UDP between a guest and a host on 127.0.0.1 with a
// delay, losses and black-outs, to try online play on one machine.
//
//   udp_relay HOST_PORT [--delay MS] [--loss PERCENT] [--seed N]
//             [--blackout AT_MS:LENGTH_MS]... [--for SECONDS]
//
// Prints the port the guest should join, then relays for --for seconds
// (60 by default) and stops.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "relay/relay.h"

namespace {

struct Blackout {
    Millis at;
    Millis length;
};

int usage() {
    std::fprintf(stderr,
                 "usage: udp_relay HOST_PORT [--delay MS] [--loss PERCENT] [--seed N] "
                 "[--blackout AT_MS:LENGTH_MS]... [--for SECONDS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    const long hostPort = std::strtol(argv[1], nullptr, 10);
    RelayParams params{0, 0, 1};
    std::vector<Blackout> blackouts;
    long seconds = 60;
    for (int k = 2; k + 1 < argc; k += 2) {
        const char* value = argv[k + 1];
        if (std::strcmp(argv[k], "--delay") == 0) {
            params.delayMs = std::atoi(value);
        } else if (std::strcmp(argv[k], "--loss") == 0) {
            params.lossPercent = std::atoi(value);
        } else if (std::strcmp(argv[k], "--seed") == 0) {
            params.seed = std::strtoull(value, nullptr, 10);
        } else if (std::strcmp(argv[k], "--for") == 0) {
            seconds = std::strtol(value, nullptr, 10);
        } else if (std::strcmp(argv[k], "--blackout") == 0 && std::strchr(value, ':')) {
            blackouts.push_back({std::atol(value), std::atol(std::strchr(value, ':') + 1)});
        } else {
            return usage();
        }
    }
    if (hostPort <= 0 || hostPort > 65535 || seconds <= 0 || seconds > 3600) {
        return usage();
    }
    static Relay relay;
    if (!relayOpen(&relay, static_cast<std::uint16_t>(hostPort), params)) {
        std::perror("udp_relay");
        return 1;
    }
    std::printf("%u\n", relayPort(&relay));
    std::fflush(stdout);
    const Millis begun = clockNow();
    std::thread timer([&] {
        for (const Blackout& b : blackouts) {
            clockSleep(begun + b.at - clockNow());
            relayBlackout(&relay, b.length);
        }
    });
    relayRun(&relay, seconds * 1000);
    relay.stop = true;
    timer.join();
    relayClose(&relay);
    std::printf("forwarded %llu, dropped %llu\n", static_cast<unsigned long long>(relay.forwarded),
                static_cast<unsigned long long>(relay.dropped));
    return 0;
}
