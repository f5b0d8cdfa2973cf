#include "app/online_cli.h"

#include <cstdio>

#include "screens/online_match.h"

void playOnlineFromLine(const CommandLine& line, const MatchSheets* sheets) {
    if (!line.host && line.join.empty()) {
        return;
    }
    OnlineChoice choice{};
    choice.hosting = line.host;
    choice.port = line.port;
    std::snprintf(choice.address, sizeof choice.address, "%s", line.join.c_str());
    choice.level = "lv/lv1";  // the first arena, as the menu offers it first
    onlineGame(sheets, choice);
}
