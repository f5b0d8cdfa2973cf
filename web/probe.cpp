// What the page may ask the game from outside its loop, for the browser's
// measurements and tests.

#include <emscripten.h>

#include "screens/game.h"

// Module._brevalisTicks(): the match ticks run since the page started.
extern "C" EMSCRIPTEN_KEEPALIVE long brevalisTicks() {
    return matchTicksRun();
}
