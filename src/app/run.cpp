// The desktop's program: reads the command line, then starts up and hands
// over to the menu (or a replay, or an online match) until the player quits.

#include "app/run.h"

#include <SDL.h>

#include <cstdio>

#include "app/cmdline.h"
#include "app/online_cli.h"
#include "app/replay_cli.h"
#include "app/startup.h"
#include "platform/clock.h"
#include "platform/datadir.h"
#include "platform/settings.h"
#include "screens/top.h"

int runGame(int argc, char** argv) {
    CommandLine line;
    switch (parseCommandLine(argc, argv, &line)) {
        case CommandLineVerdict::kDone:
            return 0;
        case CommandLineVerdict::kBadUsage:
            return 2;
        case CommandLineVerdict::kRun:
            break;
    }
    if (!line.replay.empty() && line.headless) {
        return replayHeadless(line.replay.c_str());  // needs nothing from the data directory
    }
    const Replay* replay = nullptr;
    if (!line.replay.empty() && (replay = openReplay(line.replay.c_str())) == nullptr) {
        return 2;
    }
    if (!enterDataDir()) {
        return 1;
    }
    Started started;
    if (!startGame(&started, line.questions.empty() ? nullptr : line.questions.c_str(),
                   replay == nullptr)) {
        return 1;
    }
    if (!line.server.empty()) {
        // As if chosen on the settings screen: kept for the next runs too.
        Settings& kept = started.settings;
        std::snprintf(kept.server, sizeof kept.server, "%s", line.server.c_str());
        saveSettingsIfChanged(kept);
    }
    const MenuSheets sheets = menuSheetsOf(started);
    static TopScreen top;  // off the stack: it holds whole matches
    top.settings = &started.settings;
    if (replay != nullptr) {
        startTopReplay(&top, &sheets, replay);
    } else if (const char* room = watchFromLine(line); room != nullptr) {
        startTopWatch(&top, &sheets, room);
    } else if (onlineFromLine(line)) {
        startTopOnline(&top, &sheets, onlineChoiceFromLine(line, started.settings));
    } else {
        startTopScreen(&top, &sheets);
    }
    // The desktop's loop: one pass of the screen that is on, then a sleep
    // until the next is due.
    while (topPass(&top)) {
        clockSleep(topWait(&top));
    }
    endTopScreen(&top);
    endGame(&started);
    puts("Le programme est termine");
    return 0;
}
