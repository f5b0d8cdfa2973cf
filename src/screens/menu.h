#pragma once
// The menu: the main screen, match settings, information and options, worked
// with the mouse, one pass at a time under the top screen (screens/top.h).
// Each pass draws the background, the current screen's content step and its
// buttons.

#include <SDL.h>

#include "screens/menu_state.h"

// One pass of the menu. Returns false once the player quits (the quit button
// or the window closed); m->action says what else it asks for.
bool menuPass(MenuState* m, const MenuSheets* s);

// While the sheets after the main screen's are on their way (the browser's
// page fetches them after its first frame): the screen the player chose
// waits for them behind the menu background and the word "chargement...",
// the window still answering. False once the window is closed.
constexpr int kWaitingWordX = 330;
constexpr int kWaitingWordY = 284;
bool waitingPass(MenuState* m, const MenuSheets* s);

// Draws the main screen as the menu's first pass would with the pointer away
// from the buttons, and shows it: start-up shows it before the other sheets load.
void showMainScreen(SDL_Surface* screen, SDL_Surface* sprite_btn, SDL_Surface* sprite_fondm);
