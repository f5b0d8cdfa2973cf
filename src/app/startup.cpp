#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "draw/text.h"
#include "platform/bmp565.h"
#include "platform/display.h"
#include "platform/media.h"
#include "platform/seed.h"
#include "platform/settings.h"
#include "platform/surface.h"
#include "questions/question_file.h"
#include "questions/shuffle.h"
#include "screens/menu.h"

bool initMediaLayer() {
    if (SDL_Init(firstMediaSystems()) >= 0) {
        return true;
    }
    printf("Impossible d'initialiser sdl: %s\n", SDL_GetError());
    return false;
}

void startSoundAndPads() {
    // Without gamepad support the keyboard and the mouse still play.
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    // A machine without a sound device still plays, silently.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        printf("Son indisponible: %s\n", SDL_GetError());
    }
}

namespace {

struct SheetLoad {
    SDL_Surface** slot;
    const char* path;
    bool onMainScreen;  // drawn by the menu's main screen, or its word while the rest loads
};

// Loads every sheet not loaded yet (only the main screen's when `mainScreenOnly`).
bool loadMissing(Sheets* sheets, bool mainScreenOnly) {
    const SheetLoad loads[] = {{&sheets->sprite_playeur, "img/spritec.bmp", false},
                               {&sheets->sprite_item, "img/item.bmp", false},
                               {&sheets->sprite_fond, "img/fontc.bmp", false},
                               {&sheets->sprite_objet, "img/objet.bmp", false},
                               {&sheets->sprite_hud, "img/hud.bmp", false},
                               {&sheets->sprite_typo, "img/typo.bmp", false},
                               {&sheets->sprite_typo2, "img/typo2.bmp", true},
                               {&sheets->sprite_info, "img/info.bmp", false},
                               {&sheets->sprite_btn, "img/btn.bmp", true},
                               {&sheets->sprite_fondm, "img/fontcmenu.bmp", true}};
    bool allLoaded = true;
    std::string lastError;
    for (const SheetLoad& load : loads) {
        if (*load.slot != nullptr || (mainScreenOnly && !load.onMainScreen)) {
            continue;
        }
        *load.slot = loadSheet(load.path);
        if (*load.slot == nullptr) {
            allLoaded = false;
            // Kept now: a later load that works may leave another text in SDL.
            lastError = SDL_GetError();
        }
    }
    if (!allLoaded) {
        SDL_SetError("%s", lastError.c_str());
    }
    return allLoaded;
}

}  // namespace

bool loadMainScreenSheets(Sheets* sheets) {
    return loadMissing(sheets, true);
}

bool loadSheets(Sheets* sheets) {
    return loadMissing(sheets, false);
}

void freeSheets(Sheets* sheets) {
    SDL_Surface* all[] = {sheets->sprite_playeur, sheets->sprite_item, sheets->sprite_fond,
                          sheets->sprite_objet,   sheets->sprite_hud,  sheets->sprite_typo,
                          sheets->sprite_typo2,   sheets->sprite_info, sheets->sprite_btn,
                          sheets->sprite_fondm};
    for (SDL_Surface* sheet : all) {
        freeSurface(sheet);
    }
    *sheets = Sheets{};
}

namespace {

void nameWindow() {
    SDL_WM_SetCaption("Brevalis", "Brevalis");
    setWindowIcon();
}

}  // namespace

bool startWindow(Started* started, const char* questionPath, bool showMenu) {
    *started = Started{};
    started->crt = time(nullptr);
    loadSettings(&started->settings);  // before the window: it may have to fill the screen
    shuffleQuestions(freshSeed());     // seeded once: every match seed comes from here
    chooseQuestionFile(questionPath);

    choosePresentPath();
    if (!initMediaLayer()) {
        return false;
    }
    atexit(SDL_Quit);
    nameWindow();

    started->screen = openDisplay(&started->settings);
    if (started->screen == nullptr) {
        printf("Impossible de creer une fenetre de 800x600: %s\n", SDL_GetError());
        return false;
    }
    if (showMenu) {
        // The player sees the menu before the rest of start-up is done.
        // The browser's page shows nothing before its first animation frame,
        // whose pass draws the main screen anyway.
        if (loadMainScreenSheets(&started->sheets) && !inPage()) {
            showMainScreen(started->screen, started->sheets.sprite_btn,
                           started->sheets.sprite_fondm);
        }
        startSoundAndPads();
    }
    return true;
}

bool loadOtherSheets(Started* started) {
    if (!loadSheets(&started->sheets)) {
        printf("Bitmap introuvable: %s\n", SDL_GetError());
        endGame(started);
        return false;
    }
    setSmallFont(started->sheets.sprite_typo2);
    return true;
}

bool startGame(Started* started, const char* questionPath, bool showMenu) {
    return startWindow(started, questionPath, showMenu) && loadOtherSheets(started);
}

MenuSheets menuSheetsOf(const Started& started) {
    const Sheets& s = started.sheets;
    return MenuSheets{{started.screen, s.sprite_playeur, s.sprite_item, s.sprite_fond,
                       s.sprite_objet, s.sprite_hud, s.sprite_typo},
                      s.sprite_btn,
                      s.sprite_fondm,
                      s.sprite_typo2,
                      s.sprite_info,
                      started.crt};
}

void endGame(Started* started) {
    freeSheets(&started->sheets);
    closeDisplay();
    started->screen = nullptr;
}
