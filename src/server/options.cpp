/*
 * Turns the command line into a ServerOptions, taking the arguments as pairs of a name and a
 * value. The defaults go in first; two tables then tie each name to the place its value belongs,
 * and readOption looks every pair up in them. The first bad pair ends the reading with a line in
 * error. Texts are kept as pointers into argv, so argv must outlive the options.
 */
#include "server/options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Takes the whole text or nothing: "80x" stops at the x and is refused, and so is a text without
// digits. A number too big for a long comes back from strtol as its limit, which the ranges below
// exclude.
bool readNumber(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) {
        return false;
    }
    *out = value;
    return true;
}

// Both bounds are included, and must fit an int: readOption narrows the value on the strength of
// them.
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

// One option and its value, into the option's place; false when the option
// is unknown or its value out of range. An empty text is no text.
template <std::size_t kNumbers, std::size_t kTexts>
bool readOption(std::string_view name, const char* value, const Number (&numbers)[kNumbers],
                const Text (&texts)[kTexts]) {
    for (const Text& t : texts) {
        if (name == t.name && value[0] != '\0') {
            *t.into = value;
            return true;
        }
    }
    long read = 0;
    for (const Number& n : numbers) {
        if (name == n.name && readNumber(value, n.low, n.high, &read)) {
            *n.into = static_cast<int>(read);
            return true;
        }
    }
    return false;
}

}  // namespace

bool readServerOptions(int argc, const char* const* argv, ServerOptions* options, char* error,
                       std::size_t size) {
    *options = ServerOptions{nullptr, kLobbyPort, defaultLimits(), nullptr, nullptr, nullptr};
    LobbyLimits& l = options->limits;
    // An int of its own, since the table writes through int pointers and the option is 16 bits
    // wide.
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
    // A name given twice is simply written twice, so the last one wins.
    for (int k = 1; k < argc; k += 2) {
        if (k + 1 >= argc) {
            std::snprintf(error, size, "unknown option or missing value: %s", argv[k]);
            return false;
        }
        if (!readOption(argv[k], argv[k + 1], numbers, texts)) {
            std::snprintf(error, size, "unknown option or value out of range: %s %s", argv[k],
                          argv[k + 1]);
            return false;
        }
    }
    // True when exactly one of the two is missing.
    if ((options->cert == nullptr) != (options->key == nullptr)) {
        std::snprintf(error, size, "--cert and --key go together: the certificate and its key");
        return false;
    }
    options->port = static_cast<std::uint16_t>(port);
    return true;
}
