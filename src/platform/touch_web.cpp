#include <emscripten.h>

#include "platform/touch.h"

namespace {

EM_JS(void, touchShown, (int scene, int players), {
    if (Module.touchShow)
        Module.touchShow(scene, players);
});

int sceneShown = -1;
int playersShown = -1;

int clamped(int value) {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

}  // namespace

void touchShow(TouchScene scene, int players) {
    // Called every pass: the page hears only of a change.
    if (static_cast<int>(scene) != sceneShown || players != playersShown) {
        sceneShown = static_cast<int>(scene);
        playersShown = players;
        touchShown(sceneShown, players);
    }
}

// Module._brevalisTouch(side, x, y, buttons, action): what one half's
// controls hold now (buttons: 1 strike, 2 throw), and an action to take once
// (TouchAction). Queued with the browser's other events for the next pass.
extern "C" EMSCRIPTEN_KEEPALIVE void brevalisTouch(int side, int x, int y, int buttons,
                                                   int action) {
    TouchReport report{};
    report.side = side == 1 ? 1 : 0;
    report.stickX = clamped(x);
    report.stickY = clamped(y);
    report.strike = (buttons & 1) != 0;
    report.throwing = (buttons & 2) != 0;
    report.action =
        action >= 0 && action <= 3 ? static_cast<TouchAction>(action) : TouchAction::kNone;
    SDL_Event event = touchEvent(report);
    SDL_PushEvent(&event);
}
