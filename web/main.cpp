// The game in a browser: start-up as on the desktop, then one pass of the
// program per animation frame. The browser owns the loop, so nothing here
// may block: the match keeps 60 ticks a second from the game's clock
// whatever the display's refresh rate.

#include <SDL.h>
#include <emscripten.h>

#include <cstdio>
#include <ctime>

#include "app/startup.h"
#include "draw/text.h"
#include "platform/display.h"
#include "platform/seed.h"
#include "platform/settings.h"
#include "questions/question_file.h"
#include "questions/shuffle.h"
#include "screens/menu.h"
#include "screens/top.h"

namespace {

Sheets sheets{};
TopScreen top;

bool shownOnce = false;

void frame() {
    const bool on = topPass(&top);
    if (!shownOnce) {
        shownOnce = true;  // the page times its start-up to here
        EM_ASM({
            if (Module.firstFrame)
                Module.firstFrame();
        });
    }
    if (!on) {
        endTopScreen(&top);
        emscripten_cancel_main_loop();
        puts("Le programme est termine");
    }
}

}  // namespace

int main() {
    loadSettings();
    shuffleQuestions(freshSeed());
    chooseQuestionFile(nullptr);
    if (!initMediaLayer()) {
        return 1;
    }
    // The page offers fullscreen itself; the window is always the canvas.
    SDL_Surface* screen = openDisplay(false);
    if (screen == nullptr) {
        printf("Impossible de creer une fenetre de 800x600: %s\n", SDL_GetError());
        return 1;
    }
    if (loadMainScreenSheets(&sheets)) {
        showMainScreen(screen, sheets.sprite_btn, sheets.sprite_fondm);
    }
    startSoundAndPads();
    if (!loadSheets(&sheets)) {
        printf("Bitmap introuvable: %s\n", SDL_GetError());
        return 1;
    }
    setSmallFont(sheets.sprite_typo2);
    const MenuSheets menuSheets{screen,
                                sheets.sprite_playeur,
                                sheets.sprite_item,
                                sheets.sprite_fond,
                                sheets.sprite_objet,
                                sheets.sprite_hud,
                                sheets.sprite_typo,
                                sheets.sprite_btn,
                                sheets.sprite_fondm,
                                sheets.sprite_typo2,
                                sheets.sprite_info,
                                time(nullptr)};
    startTopScreen(&top, &menuSheets);
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
