#include "app/online_cli.h"

#include <cstdio>

#include "platform/settings.h"
#include "screens/menu.h"

OnlineChoice onlineChoiceFromLine(const CommandLine& line) {
    OnlineChoice choice{};
    choice.hosting = line.host;
    choice.port = line.port;
    std::snprintf(choice.address, sizeof choice.address, "%s", line.join.c_str());
    choice.level = arenaLevel(settings()->arena);
    return choice;
}

void playOnlineFromLine(const CommandLine& line, const MatchSheets* sheets) {
    if (!line.host && line.join.empty()) {
        return;
    }
    onlineGame(sheets, onlineChoiceFromLine(line));
}
