#pragma once
// The program's screens as one flat state: the menu and its screens, the
// offline match, the address entry, the online match or the watched one and
// the line it ended with, the replay's window. One pass runs whichever screen is on and
// returns; the screen's pass says what comes next (the menu's action, a
// match over), and the top starts that screen. No screen loops on its own,
// so the desktop's loop and a browser's frame callback drive the whole
// program alike.

#include "net/watch.h"
#include "platform/clock.h"
#include "replay/replay.h"
#include "screens/address_entry.h"
#include "screens/game.h"
#include "screens/menu_state.h"
#include "screens/online_match.h"
#include "screens/replay_view.h"
#include "screens/watch_view.h"

enum class Screen : int {
    kMenu,
    kMatch,
    kReplay,
    kAddress,
    kOnline,
    kWatch,
    kOnlineEnd,  // the line an online match or a watch ended with
    kQuit,
};

struct TopScreen {
    Settings* settings;  // the run's, set by its owner before any start below
    MenuSheets sheets;
    Screen on;
    MenuState menu;
    MatchScreen match;
    ReplayScreen replay;
    AddressEntry address;
    OnlineScreen online;
    WatchScreen watch;
    OnlineSession session;           // the online match's, lent to its screen
    Watching watching;               // the watched match's, lent to its screen
    char linkRoom[kCodeLength + 1];  // the room a page's link joins: watched if it is full
    Millis until;                    // when the online match's closing line gives way to the menu
    bool musicLoaded;
    bool waiting;  // the sheets and sounds after the main screen's are not in yet
    Millis due;    // when the next menu pass is due
};

// Opens the audio device (without one the game runs silent) and starts on
// the main screen.
void startTopScreen(TopScreen* t, const MenuSheets* sheets);

// The same before the other sheets and the sounds are in (the browser's page
// fetches them after its first frame): the main screen answers, and the
// screen the player chooses waits for them behind "chargement...".
void startTopScreenWaiting(TopScreen* t, const MenuSheets* sheets);
// They are in, the settings read again from the player's storage: the whole
// set of sheets, the audio device and the effects, then the music.
void topDataArrived(TopScreen* t, const MenuSheets* sheets);

// Starts on an online match instead (--host, --join); the menu follows it.
void startTopOnline(TopScreen* t, const MenuSheets* sheets, const OnlineChoice& choice);

// Starts on watching the room `code` instead (--watch); the menu follows it.
void startTopWatch(TopScreen* t, const MenuSheets* sheets, const char* code);

// From the menu, once every sheet is in, joins the room `code` as if typed in
// "rejoindre" (a page opened at its address with "#CODE"), or watches its
// match when the room already has its guest. False, doing nothing, on any
// other screen.
bool topJoinRoom(TopScreen* t, const char* code);

// Starts on a replay's window, without sound; the program ends with it.
void startTopReplay(TopScreen* t, const MenuSheets* sheets, const Replay* replay);

// One pass of the screen that is on. False once the program is over: the
// quit button, the window closed anywhere, the end of a replay.
bool topPass(TopScreen* t);

// How long the desktop's loop sleeps before the next pass.
Millis topWait(TopScreen* t);

// Keeps what changed in the settings (F11 in the match the window was closed in).
void endTopScreen(TopScreen* t);
