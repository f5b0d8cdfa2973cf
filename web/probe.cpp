// What the page may ask the game from outside its loop, for the browser's
// measurements and tests.

#include <emscripten.h>

#include "screens/game.h"
#include "screens/online_match.h"
#include "screens/watch_view.h"
#include "web_top.h"

// Module._brevalisTicks(): the match ticks run since the page started.
extern "C" EMSCRIPTEN_KEEPALIVE long brevalisTicks() {
    return matchTicksRun();
}

// Module._brevalisOnlinePhase(): the phase of the online match on screen (0
// play, 1 quiz, ...), -1 before its first frame.
extern "C" EMSCRIPTEN_KEEPALIVE int brevalisOnlinePhase() {
    return onlinePhaseShown();
}

// Module._brevalisOnlineFigure(k): the online session's ticks played (0),
// frames stalled (1), corrections (2) and ticks played again (3).
extern "C" EMSCRIPTEN_KEEPALIVE double brevalisOnlineFigure(int which) {
    const RollbackStats& s = onlineStats(&pageTop()->online);
    const double figures[] = {static_cast<double>(s.ticks), static_cast<double>(s.stalls),
                              static_cast<double>(s.rollbacks), static_cast<double>(s.rolledTicks)};
    return which >= 0 && which < 4 ? figures[which] : -1;
}

// Module._brevalisWatchPhase(): the phase of the watched match on screen, -1
// before its first frame.
extern "C" EMSCRIPTEN_KEEPALIVE int brevalisWatchPhase() {
    return watchPhaseShown();
}

// Module._brevalisWatchTicks(): the ticks the watcher played of the match
// it watches (its replay holds as many).
extern "C" EMSCRIPTEN_KEEPALIVE double brevalisWatchTicks() {
    return static_cast<double>(watchTicksPlayed(&pageTop()->watch));
}
