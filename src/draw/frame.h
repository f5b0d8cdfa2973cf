#pragma once
// Frame composition: every frame is drawn whole from the match state, back to
// front: arena, obstacles, items, HUD, the fighters in depth order, then the
// panel of an interlude. Drawing reads the state only; the screen presents.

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

// The arena and the fighters of the tick just run.
void drawFrame(const ma* m, const MatchSheets* sheets);

// The whole picture of the match as it stands: the frame, and over it the
// panel of the quiz, the pause or the end.
void drawMatch(const ma* m, const MatchSheets* sheets);

// Magenta keys on the sheets the match draws with transparency.
void keyMatchSheets(const MatchSheets* sheets);
