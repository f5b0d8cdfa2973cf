#pragma once
// The online match screen: one side of a match played over the network
// (net/online_session.h). Each pass reads this side's devices with the
// one-player controls into this side's byte, runs the session's frame,
// draws the newest state with the round trip and the input delay in a corner,
// and plays the sounds of the confirmed ticks while it records them: every
// online match is kept as a replay on both sides. A host waits on a screen
// showing its room's code, or without a server its addresses and port, until
// a guest joins; the corner says whether the match goes direct or through the
// server's relay.
//
// A page the browser hides asks for the pause as p does, on both sides,
// whenever the match it sees is in play (the other player resuming finds it
// paused again); back in view it resumes that pause, and only that one.

#include <cstdint>
#include <string>

#include "draw/frame.h"
#include "input/match_input.h"
#include "net/addresses.h"
#include "net/online_session.h"
#include "platform/settings.h"
#include "replay/replay.h"
#include "screens/online_lines.h"
#include "screens/pace.h"

constexpr Millis kMessageShown = 3000;  // how long the line of the end stays on screen

// A host opens a room at the lobby server the settings name, or without one
// waits on its port; a guest joins a room's code at that server, or a host's
// address.
struct OnlineChoice {
    bool hosting;
    std::uint16_t port;
    char address[kHostNameMax];  // when joining: the host's name or number, or the room's code
    bool byCode;                 // `address` is a room's code
    const char* level;           // the arena, when hosting
    const char* server;          // the lobby server the settings name; null or "" for none
};

struct OnlineScreen {
    OnlineSession* session;  // its owner's (the top screen's), in static storage
    MatchInput input;
    MatchSheets sheets;
    Recording* rec;
    Pace pace;
    bool recording;
    bool interrupted;                  // as last drawn
    bool hiddenPaused;                 // the page asked for the pause while hidden
    bool hiddenPressed;                // and pressed it at the tick last played
    bool codeTold;                     // the room's code was printed
    char line[kLineMax];               // the player's line for the end, once it came
    char server[kSettingsAddressMax];  // the lobby server met at, empty when none
};

// What both games must agree on to play together.
Versions gameVersions();

// Opens the port or starts joining through `session`, and shows the waiting
// screen. The host reads its setup from its files as an offline match does.
// False, with the reason in the session's report, when that fails at once.
bool startOnlineScreen(OnlineScreen* s, OnlineSession* session, const MatchSheets* sheets,
                       const OnlineChoice& choice);

// One pass: events, the session's frames that are due, sounds, the picture.
// False once the match is over for any reason (the session reports why).
bool onlinePass(OnlineScreen* s);

// Saves the replay, and words and prints the line the match ended with.
void endOnlineScreen(OnlineScreen* s);

// Shows the line the match ended with over its last picture, for
// kMessageShown, unless the player left or closed the window. True when it
// shows.
bool showOnlineEnd(const OnlineScreen* s);

// For the browser's tests and measurements: the phase of the online match
// last drawn (a sim Phase, -1 before its first frame), and its session's
// counts of ticks, stalls and corrections.
int onlinePhaseShown();
const RollbackStats& onlineStats(const OnlineScreen* s);

// The lobby server `server` names (the settings', null or "" for none); the
// page's is the one that served it. False without one.
bool lobbyPlace(const char* server, MeetingPlace* place);
// That server as the player knows it: as `server` names it, or the page's
// host and port.
void lobbyName(const char* server, const MeetingPlace& place, char* out, std::size_t size);

// Keeps an online match's replay as the last match and prints where: the
// path, or "" when it was not kept.
std::string keepOnlineReplay(const Recording* rec);

// A line in the small font ending at the bottom right corner, over the match.
void drawCornerLine(const char* text, SDL_Surface* screen);

// The line a match ended with, in a band over its last picture, presented.
void showEndLine(const char* line, SDL_Surface* screen);

// The page's lobby server: the one that served it, by the name and port the
// page was loaded from. False for a page from a file, and on the desktop.
bool pageServer(MeetingPlace* place);

// The page's address with a room's code after '#': opening it joins the
// room ("http://HOST:PORT/#CODE", the port left out when it is the usual).
void pageLink(const char* code, char* out, std::size_t size);
