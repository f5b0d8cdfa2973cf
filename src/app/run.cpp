// Start-up and shutdown: brings up SDL, opens the window, loads the ten sheets
// and hands over to the menu until the player quits.

#include "app/run.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/cmdline.h"
#ifndef __EMSCRIPTEN__
#include "app/online_cli.h"
#endif
#include "app/replay_cli.h"
#include "app/startup.h"
#include "draw/text.h"
#include "platform/datadir.h"
#include "platform/display.h"
#include "platform/seed.h"
#include "platform/settings.h"
#include "questions/question_file.h"
#include "questions/shuffle.h"
#include "screens/menu.h"
#include "screens/replay_view.h"

int runGame(int argc, char** argv) {
    CommandLine line;
    switch (parseCommandLine(argc, argv, &line)) {
        case CommandLineVerdict::kDone:
            return 0;
        case CommandLineVerdict::kBadUsage:
            return 2;
        case CommandLineVerdict::kRun:
            break;
    }
    if (!line.replay.empty() && line.headless) {
        return replayHeadless(line.replay.c_str());  // needs nothing from the data directory
    }
    const Replay* replay = nullptr;
    if (!line.replay.empty() && (replay = openReplay(line.replay.c_str())) == nullptr) {
        return 2;
    }
    if (!enterDataDir()) {
        return 1;
    }
    const time_t crt = time(nullptr);
    loadSettings();                 // before the window: it may have to fill the screen
    shuffleQuestions(freshSeed());  // seeded once: every match seed comes from here
    chooseQuestionFile(line.questions.empty() ? nullptr : line.questions.c_str());

    choosePresentPath();
    if (!initMediaLayer()) {
        return 1;
    }
    atexit(SDL_Quit);

    SDL_WM_SetCaption("Brevalis", "Brevalis");
    SDL_Surface* image = loadSheet("img/ico.bmp");
    if (image != nullptr) {  // the game runs fine without an icon
        SDL_SetColorKey(image, SDL_SRCCOLORKEY, SDL_MapRGB(image->format, 255, 0, 255));
        SDL_WM_SetIcon(image, nullptr);
        SDL_FreeSurface(image);  // the window keeps a copy of its own
    }

    SDL_Surface* screen = openDisplay(settings()->fullscreen != 0);
    if (screen == nullptr) {
        printf("Impossible de creer une fenetre de 800x600: %s\n", SDL_GetError());
        return 1;
    }

    Sheets sheets{};
    if (replay == nullptr) {
        // The player sees the menu before the rest of start-up is done.
        if (loadMainScreenSheets(&sheets)) {
            showMainScreen(screen, sheets.sprite_btn, sheets.sprite_fondm);
        }
        startSoundAndPads();
    }
    if (!loadSheets(&sheets)) {
        printf("Bitmap introuvable: %s\n", SDL_GetError());
        closeDisplay();
        return 1;
    }
    setSmallFont(sheets.sprite_typo2);

    const MatchSheets match{screen,
                            sheets.sprite_playeur,
                            sheets.sprite_item,
                            sheets.sprite_fond,
                            sheets.sprite_objet,
                            sheets.sprite_hud,
                            sheets.sprite_typo};
    if (replay != nullptr) {
        playReplay(replay, &match);
    } else {
#ifndef __EMSCRIPTEN__
        playOnlineFromLine(line, &match);
#endif
        menu(screen, sheets.sprite_playeur, sheets.sprite_item, sheets.sprite_fond,
             sheets.sprite_objet, sheets.sprite_hud, sheets.sprite_typo, crt, sheets.sprite_btn,
             sheets.sprite_fondm, sheets.sprite_typo2, sheets.sprite_info);
    }

    freeSheets(&sheets);
    closeDisplay();
    puts("Le programme est termine");
    return 0;
}
