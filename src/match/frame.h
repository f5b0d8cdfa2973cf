#pragma once
// Frame composition: every tick redraws the whole screen, back to front:
// arena, obstacles, items, HUD, then the fighters in depth order.

#include <SDL.h>

#include "match/records.h"

// The window surface and the sheets a match draws from; borrowed.
struct MatchSheets {
    SDL_Surface* screen;
    SDL_Surface* sprite_playeur;
    SDL_Surface* sprite_item;
    SDL_Surface* sprite_fond;
    SDL_Surface* sprite_objet;
    SDL_Surface* sprite_hud;
    SDL_Surface* sprite_typo;
};

// The arena background and the obstacles.
void drawArena(ma* m, const MatchSheets* sheets);

// Orders ordrD so the fighter lower on the screen is drawn last; a tie keeps
// player 1 in front.
void depthSort(ma* m);

// Depth sort, HUD, fighters, flip, then the sheets' colour keys.
void finishFrame(ma* m, const MatchSheets* sheets);

// Magenta keys on the sheets the match draws with transparency.
void keyMatchSheets(const MatchSheets* sheets);
