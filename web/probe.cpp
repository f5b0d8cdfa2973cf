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

// Module._brevalisFighter(p, k): player p's fighter in the match on screen:
// its cell's x (0) and y (1), its strike cooldown (2), its answer to the
// quiz on show (3) and the buttons of its last tick's input (4); -1 between
// matches.
extern "C" EMSCRIPTEN_KEEPALIVE int brevalisFighter(int player, int which) {
    const ma* m = matchOnScreen();
    if (m == nullptr || player < 0 || player > 1) {
        return -1;
    }
    const pa& f = m->playeurS[player];
    const int figures[] = {f.dir.x, f.dir.y, f.tmpA1, m->answers[player], m->lastButtons[player]};
    return which >= 0 && which < 5 ? figures[which] : -1;
}

// Module._brevalisPhase(): the phase of the match on screen (sim/records.h),
// -1 between matches.
extern "C" EMSCRIPTEN_KEEPALIVE int brevalisPhase() {
    const ma* m = matchOnScreen();
    return m == nullptr ? -1 : static_cast<int>(m->phase);
}
