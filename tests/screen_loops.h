#pragma once
// The loops the tests run screens in: each drives one screen pass after pass
// on the game's clock (virtual in most tests), as the desktop's loop drives
// the top screen, until the screen is over.

#include <SDL.h>

#include <ctime>

#include "draw/frame.h"
#include "platform/settings.h"
#include "replay/replay.h"

// A whole offline match on level file `name` with nbplay human players and
// the controls `controls`, on loose sheets. crt is the program's start time;
// the match keeps its own clock. Returns 0.
int game(SDL_Surface* screen, SDL_Surface* sprite_playeur, SDL_Surface* sprite_item,
         SDL_Surface* sprite_fond, SDL_Surface* sprite_objet, SDL_Surface* sprite_hud,
         SDL_Surface* sprite_typo, time_t crt, const char* name, int nbplay,
         ControlLayout controls);

// The whole program from the menu, matches included, on loose sheets, until
// the player quits (the quit button or closing the window), with `settings`
// as the run's. Returns 0.
int menu(SDL_Surface* screen, SDL_Surface* sprite_playeur, SDL_Surface* sprite_item,
         SDL_Surface* sprite_fond, SDL_Surface* sprite_objet, SDL_Surface* sprite_hud,
         SDL_Surface* sprite_typo, time_t crt, SDL_Surface* sprite_btn, SDL_Surface* sprite_fondm,
         SDL_Surface* sprite_typo2, SDL_Surface* sprite_info, Settings* settings);

// A replay in the window until it is over.
void playReplay(const Replay* replay, const MatchSheets* sheets);
