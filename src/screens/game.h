#pragma once
// One whole match, from set-up to the end screen or Escape.

#include <SDL.h>

#include <ctime>

// Plays a match on level file `name` with nbplay human players (1 hands player
// 0 to the computer). crt is the program's start time; the match keeps its own
// clock. Returns 0. When the window is closed it returns at once with
// quitRequested() set.
int game(SDL_Surface* screen, SDL_Surface* sprite_playeur, SDL_Surface* sprite_item,
         SDL_Surface* sprite_fond, SDL_Surface* sprite_objet, SDL_Surface* sprite_hud,
         SDL_Surface* sprite_typo, time_t crt, const char* name, int nbplay);
