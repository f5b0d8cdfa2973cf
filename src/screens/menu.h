#pragma once
// The menu: the main screen, match settings, information and options, worked
// with the mouse, one pass at a time under the top screen (screens/top.h).

#include <SDL.h>

// The level file of arena 1 to 3 of the match settings, as their icons stand
// from the left ("" for the arena without obstacles); out of range, the
// third, the menu's first choice. The settings keep the last one chosen: the
// menu opens on it and --host plays it.
const char* arenaLevel(int arena);

// Draws the main screen as the menu's first pass would with the pointer away
// from the buttons, and shows it: start-up shows it before the other sheets load.
void showMainScreen(SDL_Surface* screen, SDL_Surface* sprite_btn, SDL_Surface* sprite_fondm);
