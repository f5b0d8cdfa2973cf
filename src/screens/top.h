#pragma once
// The program's screens as one flat state: the menu, and the match the
// settings screen asked for while it is on. One pass runs whichever is
// current and returns, so the desktop's loop and a browser's frame callback
// drive the whole program alike.

#include "platform/clock.h"
#include "screens/game.h"
#include "screens/menu_state.h"

struct TopScreen {
    MenuSheets sheets;
    MenuState menu;
    MatchScreen match;
    bool inMatch;
    bool musicLoaded;
    Millis due;  // when the next menu pass is due
};

// Opens the audio device (without one the game runs silent) and starts on
// the main screen.
void startTopScreen(TopScreen* t, const MenuSheets* sheets);

// One menu pass, or one match pass while a match is on. False once the
// player quits: the quit button, or the window closed anywhere.
bool topPass(TopScreen* t);

// How long the desktop's loop sleeps before the next pass.
Millis topWait(TopScreen* t);

// Keeps what changed in the settings (F11 in the match the window was closed in).
void endTopScreen(TopScreen* t);

// The settings screen's request for a match, taken by the next topPass.
// Same shape as `game`, so tests can swap either in with menuUseMatch.
int requestMatch(SDL_Surface* screen, SDL_Surface* sprite_playeur, SDL_Surface* sprite_item,
                 SDL_Surface* sprite_fond, SDL_Surface* sprite_objet, SDL_Surface* sprite_hud,
                 SDL_Surface* sprite_typo, time_t crt, const char* name, int nbplay);
