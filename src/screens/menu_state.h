#pragma once
// What the menu's screens share: the choices that outlive screen changes and
// matches, the press latch, the button table and the borrowed sheets. Each
// screen's own step has its header (menu.h, match_settings.h, online_menu.h,
// info.h, options.h).

#include <SDL.h>

#include <ctime>

#include "draw/frame.h"
#include "screens/game.h"

// The sheets and start time `menu` was handed; it only borrows them.
struct MenuSheets {
    MatchSheets match;  // the window and the sheets a match draws from
    SDL_Surface* sprite_btn;
    SDL_Surface* sprite_fondm;
    SDL_Surface* sprite_typo2;
    SDL_Surface* sprite_info;
    time_t crt;
};

// Screens, as `ident` holds them.
enum : int { kMainScreen = 0, kSettingsScreen = 1, kInfoScreen = 2, kOptionsScreen = 3, kQuit = 4 };

// Columns of a button row in parmBut; row 0 of a screen holds its button count.
enum : int { kButX = 0, kButY = 1, kButSheetY = 2, kButTarget = 3, kButLaunch = 4 };
constexpr int kButtonW = 300;
constexpr int kButtonH = 64;  // also the distance from a normal image to its hover image

// What the menu asks the top screen to start once its pass is over.
enum class MenuAction : int {
    kNone,
    kPlay,    // the offline match on `nom` with `nbplay` players
    kHost,    // an online match on `nom`, waiting for a guest
    kJoin,    // the address entry, then an online match
    kWatch,   // the code's entry, then watching that room's match
    kServer,  // the lobby server's entry, then back to the settings
};

struct MenuState {
    int ident;          // current screen
    MenuAction action;  // set by a pass, taken and cleared by the top screen
    int play;           // 1: launch the match in the settings screen's next content step
    int nbplay;         // human players, 1 or 2
    const char* nom;    // level file: "lv/lv1", "" or "lv/lv2" (screens/menu.h arenaLevel)
    int modif;          // press latch: set by a button press, cleared once no mouse button is held
    int x, y;           // the mouse as read at the start of the pass
    int parmBut[4][5][5];
};

// The start values (the arena last chosen, from the settings) and the button
// table.
void initMenu(MenuState* m);

// The pointer is over a button: strictly inside its 300 x 64 box.
bool overButton(const int* button, int x, int y);

// Strictly inside the box (left, top, w, h) on all four sides (buttons, level icons).
bool insideStrict(int x, int y, int left, int top, int w, int h);

// Inside a choice word's box: left < x <= left + w and top < y <= top + h.
bool insideChoice(int x, int y, int left, int top, int w, int h);

// Start-of-pass latch rule: with no mouse button held the latch lets go.
void releaseLatch(MenuState* m, Uint8 mouseButtons);

// A press on `button`: latches, moves to its target screen and sets its launch flag.
void pressButton(MenuState* m, const int* button);

// The mouse as the menu reads it. Tests script it with menuUseMouse; null
// goes back to SDL's own state.
Uint8 readMouse(int* x, int* y);
using MouseReader = Uint8 (*)(int* x, int* y);
void menuUseMouse(MouseReader reader);

// Menu texts: the large font (sprite_typo, cells 25 wide) and the small one
// that marks the selected word of a choice (sprite_typo2, 13).
void drawLarge(const MenuSheets* s, const char* text, int x, int y);
void drawSmall(const MenuSheets* s, const char* text, int x, int y);

// One word of a choice (player count, the switches of the options screen), in the small font when
// it is the selected one. True when a mouse button is held over its box,
// which starts just right of and below (x, y) and is w x 24.
bool choiceWord(const MenuState* m, const MenuSheets* s, const char* word, int x, int y, int w,
                bool selected);
