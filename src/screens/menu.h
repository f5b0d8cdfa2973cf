#pragma once
// The menu: the main screen, match settings, information and options, worked
// with the mouse. Opens the audio device, starts the music and runs the
// program's passes (screens/top.h), matches included, until the player quits.

#include <SDL.h>

#include <ctime>

// The level file of arena 1 to 3 of the match settings, as their icons stand
// from the left ("" for the arena without obstacles); out of range, the
// third, the menu's first choice. The settings keep the last one chosen: the
// menu opens on it and --host plays it.
const char* arenaLevel(int arena);

// Draws the main screen as the menu's first pass would with the pointer away
// from the buttons, and shows it: start-up shows it before the other sheets load.
void showMainScreen(SDL_Surface* screen, SDL_Surface* sprite_btn, SDL_Surface* sprite_fondm);

struct MenuSheets;

// Runs the program's passes on the sheets start-up loaded until the player
// quits (the quit button or closing the window).
void runMenu(const MenuSheets* sheets);

// The same on loose sheets. Returns 0 when the player quits (the quit button or closing the
// window).
int menu(SDL_Surface* screen, SDL_Surface* sprite_playeur, SDL_Surface* sprite_item,
         SDL_Surface* sprite_fond, SDL_Surface* sprite_objet, SDL_Surface* sprite_hud,
         SDL_Surface* sprite_typo, time_t crt, SDL_Surface* sprite_btn, SDL_Surface* sprite_fondm,
         SDL_Surface* sprite_typo2, SDL_Surface* sprite_info);
