#pragma once
// The pieces of start-up that tests exercise on their own.

#include <SDL.h>

// The ten sheets, in load order. The shell owns them for the whole run; every
// screen borrows them.
struct Sheets {
    SDL_Surface* sprite_playeur;  // img/spritec.bmp   fighters
    SDL_Surface* sprite_item;     // img/item.bmp      projectiles, token, level icons
    SDL_Surface* sprite_fond;     // img/fontc.bmp     arena background
    SDL_Surface* sprite_objet;    // img/objet.bmp     obstacles
    SDL_Surface* sprite_hud;      // img/hud.bmp       HUD and interlude panels
    SDL_Surface* sprite_typo;     // img/typo.bmp      large font
    SDL_Surface* sprite_typo2;    // img/typo2.bmp     small font
    SDL_Surface* sprite_info;     // img/info.bmp      information panel
    SDL_Surface* sprite_btn;      // img/btn.bmp       menu buttons
    SDL_Surface* sprite_fondm;    // img/fontcmenu.bmp menu background
};

// Initialises SDL's video: all the first menu frame needs. Prints the failure
// and returns false when it cannot start.
bool initMediaLayer();

// Once the first frame is up: gamepads and, where the machine allows it,
// sound (else one line says the game runs silent).
void startSoundAndPads();

// Loads one bitmap, or returns null with SDL's error set.
SDL_Surface* loadSheet(const char* path);

// Attempts every load still missing, then reports whether every one
// succeeded. Sheets that did load are kept in `sheets` either way.
bool loadSheets(Sheets* sheets);

// The same for the two sheets the menu's main screen draws, so that screen
// shows before the other eight load.
bool loadMainScreenSheets(Sheets* sheets);

void freeSheets(Sheets* sheets);
