#include "server/options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

bool readNumber(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) {
        return false;
    }
    *out = value;
    return true;
}

}  // namespace

bool readServerOptions(int argc, const char* const* argv, ServerOptions* options, char* error,
                       std::size_t size) {
    *options = ServerOptions{nullptr, kLobbyPort, defaultLimits(), nullptr, nullptr, nullptr};
    LobbyLimits& l = options->limits;
    struct Number {
        const char* name;
        long low;
        long high;
        int* into;
    };
    struct Text {
        const char* name;
        const char** into;
    };
    int port = kLobbyPort;
    const Number numbers[] = {
        {"--port", 0, 65535, &port},
        {"--rooms", 1, kMaxSlots, &l.rooms},
        {"--games", 2, kMaxSlots - kSpareSlots, &l.games},
        {"--games-per-address", 1, kMaxSlots, &l.gamesPerAddress},
        {"--packets-per-second", 1, 100000, &l.packetsPerSecond},
        {"--failed-codes-per-minute", 1, 100000, &l.failedCodesPerMinute},
        {"--watchers", 0, kMaxSlots, &l.watchersPerMatch},
    };
    const Text texts[] = {
        {"--address", &options->address},
        {"--site", &options->site},
        {"--cert", &options->cert},
        {"--key", &options->key},
    };
    for (int k = 1; k < argc; ++k) {
        const std::string_view name = argv[k];
        if (k + 1 >= argc) {
            std::snprintf(error, size, "unknown option or missing value: %s", argv[k]);
            return false;
        }
        const char* value = argv[++k];
        const Text* text = nullptr;
        for (const Text& t : texts) {
            text = name == t.name ? &t : text;
        }
        if (text != nullptr && value[0] != '\0') {
            *text->into = value;
            continue;
        }
        const Number* match = nullptr;
        for (const Number& n : numbers) {
            match = name == n.name ? &n : match;
        }
        long read = 0;
        if (match == nullptr || !readNumber(value, match->low, match->high, &read)) {
            std::snprintf(error, size, "unknown option or value out of range: %s %s", argv[k - 1],
                          value);
            return false;
        }
        *match->into = static_cast<int>(read);
    }
    if ((options->cert == nullptr) != (options->key == nullptr)) {
        std::snprintf(error, size, "--cert and --key go together: the certificate and its key");
        return false;
    }
    options->port = static_cast<std::uint16_t>(port);
    return true;
}
