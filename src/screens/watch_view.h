#pragma once
// The watcher's screen: a match at the lobby server watched by its room's
// code (net/watch.h). Until the host's start comes it waits on a screen
// naming the room; then it plays the ticks the server hands on as the
// players play them, catching up at once when it comes late, and draws the
// match as they see it, quizzes and end screen included, with the room's
// code in the corner so that others in the room can watch too. The watch is
// kept as a replay like any match, and its end is said for a moment before
// the menu comes back. Escape leaves at any time; the players never know.

#include <cstdint>

#include "draw/frame.h"
#include "meet/message.h"
#include "platform/settings.h"
#include "replay/replay.h"
#include "screens/online_lines.h"
#include "screens/pace.h"

struct Watching;  // net/watch.h

struct WatchScreen {
    Watching* watching;  // its owner's (the top screen's), in static storage
    MatchSheets sheets;
    Recording* rec;
    Pace pace;
    bool recording;
    bool leave;                        // Escape was pressed
    bool seatTold;                     // "Regarde la salle" was printed
    char code[kCodeLength + 1];        // the room's, as typed until the server says it
    char server[kSettingsAddressMax];  // the lobby server, as the player named it
    char line[kLineMax];               // the line for the end, once it came
};

// Asks the lobby server `server` (the settings', the page's own in the
// browser) for a seat at the room `code` through `watching`, and shows the
// waiting screen. False, with the reason in the line, when that fails at once.
bool startWatchScreen(WatchScreen* s, Watching* watching, const MatchSheets* sheets,
                      const char* code, const char* server);

// One pass: events, what the server sent, the ticks due, sounds, the
// picture. False once the watch is over for any reason.
bool watchPass(WatchScreen* s);

// Saves the replay of what was watched, and words and prints the line the
// watch ended with.
void endWatchScreen(WatchScreen* s);

// Shows that line over the last picture, for kMessageShown, unless the
// watcher left or closed the window. True when it shows.
bool showWatchEnd(const WatchScreen* s);

// For the browser's tests: the phase of the watched match last drawn (a sim
// Phase, -1 before its first frame), and the ticks the watcher played.
int watchPhaseShown();
std::uint32_t watchTicksPlayed(const WatchScreen* s);
