// The server's command line: each limit is an option with its default, the
// site and the certificate are named, and an unknown option, a missing value
// or one out of range, a certificate without its key are refused.

#include <gtest/gtest.h>

#include <vector>

#include "server/server.h"

namespace {

// Puts a program name first, as argv has one, so callers list only the options. The pointer array
// ends with this call, but the strings are literals and live on, so text options can still be
// compared afterwards. The error text is dropped: only the result is tested.
bool read(std::vector<const char*> args, ServerOptions* options) {
    args.insert(args.begin(), "brevalis-server");
    char error[160];
    return readServerOptions(static_cast<int>(args.size()), args.data(), options, error,
                             sizeof error);
}

TEST(ServerOptions, DefaultsThenEachOptionSetsItsLimit) {
    ServerOptions options;
    ASSERT_TRUE(read({}, &options));
    EXPECT_EQ(options.port, kLobbyPort);
    EXPECT_EQ(options.address, nullptr);
    EXPECT_EQ(options.limits.rooms, defaultLimits().rooms);
    // Zero is a valid port and a valid number of watchers, though the test below refuses it for
    // rooms.
    ASSERT_TRUE(read({"--port", "0", "--address", "127.0.0.1", "--rooms", "3", "--games", "9",
                      "--games-per-address", "2", "--packets-per-second", "70",
                      "--failed-codes-per-minute", "5", "--watchers", "0"},
                     &options));
    EXPECT_EQ(options.port, 0);
    EXPECT_STREQ(options.address, "127.0.0.1");
    EXPECT_EQ(options.limits.rooms, 3);
    EXPECT_EQ(options.limits.games, 9);
    EXPECT_EQ(options.limits.gamesPerAddress, 2);
    EXPECT_EQ(options.limits.packetsPerSecond, 70);
    EXPECT_EQ(options.limits.failedCodesPerMinute, 5);
    EXPECT_EQ(options.limits.watchersPerMatch, 0);
    EXPECT_EQ(defaultLimits().watchersPerMatch, 32);
    // Still null after a successful read that named neither, so both are optional.
    EXPECT_EQ(options.site, nullptr);
    EXPECT_EQ(options.cert, nullptr);
    // The certificate and key come together because either one alone is refused below.
    ASSERT_TRUE(read({"--site", "build/web/site", "--cert", "c.pem", "--key", "k.pem"}, &options));
    EXPECT_STREQ(options.site, "build/web/site");
    EXPECT_STREQ(options.cert, "c.pem");
    EXPECT_STREQ(options.key, "k.pem");
}

TEST(ServerOptions, RefusesWhatItCannotRead) {
    // Rows cover both sides of a range (65536 and -1 for the port), digits followed by a letter,
    // empty text, an option with no value after it and a value with no option before it.
    const std::vector<std::vector<const char*>> refused = {
        {"--port"},         {"--port", "65536"}, {"--port", "-1"},     {"--port", "80x"},
        {"--rooms", "0"},   {"--games", "1"},    {"--games", "4000"},  {"--bogus", "1"},
        {"--rooms", ""},    {"27961"},           {"--site", ""},       {"--cert", "c.pem"},
        {"--key", "k.pem"}, {"--site"},          {"--watchers", "-1"}, {"--watchers", "4001"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args[0]);
        // Fresh for each row, so nothing set by an earlier one carries over.
        ServerOptions options;
        EXPECT_FALSE(read(args, &options));
    }
}

}  // namespace
