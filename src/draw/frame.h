#pragma once
// Frame composition: every tick redraws the whole screen from the match state,
// back to front: arena, obstacles, items, HUD, then the fighters in depth
// order. Drawing changes nothing in the match.

#include <SDL.h>

#include "sim/records.h"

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

// The whole frame of the tick just updated, the flip, then the sheets' colour
// keys.
void drawFrame(const ma* m, const MatchSheets* sheets);

// Magenta keys on the sheets the match draws with transparency.
void keyMatchSheets(const MatchSheets* sheets);
