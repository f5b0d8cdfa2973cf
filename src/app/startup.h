#pragma once
// The pieces of start-up that tests exercise on their own.

#include <SDL.h>

#include "platform/media.h"  // loadSheet()
#include "platform/settings.h"
#include "screens/menu_state.h"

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

// Attempts every load still missing, then reports whether every one
// succeeded. Sheets that did load are kept in `sheets` either way.
bool loadSheets(Sheets* sheets);

// The same for the two sheets the menu's main screen draws and the small font
// (its "chargement..." in the browser), so that screen shows before the other
// seven load.
bool loadMainScreenSheets(Sheets* sheets);

void freeSheets(Sheets* sheets);

// What start-up hands the screens: the window and the ten sheets, with the
// time the game started, and the run's one settings record, which the window
// and the screens borrow.
struct Started {
    SDL_Surface* screen;
    Sheets sheets;
    time_t crt;
    Settings settings;
};

// The start-up the desktop and the browser share: the settings, the question
// deck's seed and file (`questionPath`, or null for the player's own or the
// shipped one), SDL, the window with its name and icon, the main screen as soon
// as its two sheets load with sound and pads behind it (unless `showMenu` is
// false: a replay needs neither), then the other sheets. Prints what failed
// and returns false, with nothing left open.
bool startGame(Started* started, const char* questionPath, bool showMenu);

// Its two halves. The browser's page shows the main screen from the first
// and fetches the rest of the data after that frame.
bool startWindow(Started* started, const char* questionPath, bool showMenu);
bool loadOtherSheets(Started* started);

// The sheets as the menu borrows them.
MenuSheets menuSheetsOf(const Started& started);

// Frees the sheets and closes the window.
void endGame(Started* started);
