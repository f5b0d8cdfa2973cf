/*
 * Translates the parsed command line into what starts an online match or a watched one.
 */
#include "app/online_cli.h"

#include <cstdio>

#include "platform/settings.h"
#include "screens/match_settings.h"

OnlineChoice onlineChoiceFromLine(const CommandLine& line) {
    OnlineChoice choice{};
    choice.hosting = line.host;
    choice.port = line.port;
    std::snprintf(choice.address, sizeof choice.address, "%s", line.join.c_str());
    choice.byCode = line.byCode;
    choice.level = arenaLevel(settings()->arena);
    return choice;
}

bool onlineFromLine(const CommandLine& line) {
    return line.host || !line.join.empty();
}

// The pointer is into `line`, so it is valid only while that string lives unchanged.
const char* watchFromLine(const CommandLine& line) {
    return line.watch.empty() ? nullptr : line.watch.c_str();
}
