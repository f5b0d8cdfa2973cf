// The game in a browser: the main screen as soon as the game and its two
// sheets are in, then one pass of the program per animation frame. The page
// fetches the other sheets and the sounds after the first frame and reads the
// player's storage meanwhile; until both are in, the screen the player
// chooses waits behind "chargement...". The browser owns the loop, so
// nothing here may block: the match keeps 60 ticks a second from the game's
// clock whatever the display's refresh rate.

#include <emscripten.h>

#include <cstdio>

#include "app/startup.h"
#include "platform/display.h"
#include "platform/settings.h"
#include "questions/question_file.h"
#include "screens/top.h"

namespace {

Started started;
TopScreen top;

bool shownOnce = false;
bool restArrived = false;

void stop() {
    endTopScreen(&top);
    emscripten_cancel_main_loop();
    puts("Le programme est termine");
    EM_ASM({
        if (Module.quit)
            Module.quit();
    });
}

// The rest is in the file system and the player's storage is read: the
// settings and questions as the player keeps them, then every sheet and
// sound.
bool takeTheRest() {
    loadSettings();
    chooseQuestionFile(nullptr);
    if (!loadOtherSheets(&started)) {
        return false;
    }
    const MenuSheets sheets = menuSheetsOf(started);
    topDataArrived(&top, &sheets);
    return true;
}

void frame() {
    if (restArrived && top.waiting && !takeTheRest()) {
        stop();
        return;
    }
    const bool on = topPass(&top);
    showDueFrame();
    if (!shownOnce) {
        shownOnce = true;  // the page times its start-up to here, then fetches the rest
        EM_ASM({
            if (Module.firstFrame)
                Module.firstFrame();
        });
    }
    if (!on) {
        stop();
    }
}

}  // namespace

// Module._brevalisRestArrived(): the page has put the other sheets and the
// sounds in the file system and read the player's storage.
extern "C" EMSCRIPTEN_KEEPALIVE void brevalisRestArrived() {
    restArrived = true;
}

int main() {
    // The page preloads the main screen's sheets and the levels at the root
    // of the browser's file system.
    if (!startWindow(&started, nullptr, true)) {
        return 1;
    }
    const MenuSheets sheets = menuSheetsOf(started);
    startTopScreenWaiting(&top, &sheets);
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
