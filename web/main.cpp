// The game in a browser: start-up as on the desktop, then one pass of the
// program per animation frame. The browser owns the loop, so nothing here
// may block: the match keeps 60 ticks a second from the game's clock
// whatever the display's refresh rate.

#include <emscripten.h>

#include <cstdio>

#include "app/startup.h"
#include "screens/top.h"

namespace {

Started started;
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
        EM_ASM({
            if (Module.quit)
                Module.quit();
        });
    }
}

}  // namespace

int main() {
    // The page preloads the data at the root of the browser's file system.
    if (!startGame(&started, nullptr, true)) {
        return 1;
    }
    const MenuSheets sheets = menuSheetsOf(started);
    startTopScreen(&top, &sheets);
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
