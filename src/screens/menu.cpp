// The menu loop: each pass redraws the whole window from the menu background
// up, runs the current screen's content and its image buttons, and reacts to
// the mouse. A press acts once: the latch holds the window on the bare
// background until every mouse button is up.

#include "screens/menu.h"

#include "draw/sheet.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/quit.h"
#include "platform/settings.h"
#include "screens/info.h"
#include "screens/match_settings.h"
#include "screens/options.h"
#include "screens/top.h"

namespace {

void drawBackground(const MenuSheets* s) {
    blitCell(s->sprite_fondm, 0, 0, 800, 600, s->match.screen, 0, 0);
}

// Draws the screen's buttons, hover images under the pointer. A press on one
// wipes the pass back to the bare background and leaves the rest undrawn.
void buttonStep(MenuState* m, const MenuSheets* s) {
    const int(*screenButtons)[5] = m->parmBut[m->ident];
    for (int i = 1; i <= screenButtons[0][0]; ++i) {
        const int* button = screenButtons[i];
        int sheetY = button[kButSheetY];
        if (overButton(button, m->x, m->y)) {
            sheetY += kButtonH;
            if (readMouse(nullptr, nullptr) != 0) {
                pressButton(m, button);
                playEffect(Effect::kClick);
                drawBackground(s);
                return;
            }
        }
        blitCell(s->sprite_btn, 0, sheetY, kButtonW, kButtonH, s->match.screen, button[kButX],
                 button[kButY]);
    }
}

// The content drawn before the buttons. False once the menu must end.
bool contentStep(MenuState* m, const MenuSheets* s) {
    switch (m->ident) {
        case kSettingsScreen:
            return settingsScreen(m, s);
        case kInfoScreen:
            infoScreen(s);
            return true;
        case kOptionsScreen:
            optionsScreen(m, s);
            return true;
        case kQuit:
            return false;
        default:
            return true;
    }
}

}  // namespace

bool menuPass(MenuState* m, const MenuSheets* s) {
    // The match keys only the sheets it draws; the level icons come from the
    // item sheet, so it is keyed here too.
    SDL_Surface* keyed[] = {s->sprite_info, s->sprite_btn, s->sprite_typo2, s->match.sprite_typo,
                            s->match.sprite_item};
    for (SDL_Surface* sheet : keyed) {
        keyMagenta(sheet);
    }
    drawBackground(s);

    SDL_PumpEvents();
    releaseLatch(m, readMouse(&m->x, &m->y));
    takeEvents(nullptr, nullptr);  // the menu is worked with the mouse alone
    if (quitRequested()) {
        return false;
    }
    if (m->modif == 1) {
        return true;  // held since a press: keep showing the bare background
    }
    if (!contentStep(m, s)) {
        return false;
    }
    if (m->action != MenuAction::kNone) {
        return true;  // the top screen takes over from here
    }
    saveSettingsIfChanged();  // a switch on the options screen, F11 anywhere
    buttonStep(m, s);
    presentFrame(s->match.screen);
    return true;
}

bool waitingPass(MenuState* m, const MenuSheets* s) {
    drawBackground(s);
    SDL_PumpEvents();
    releaseLatch(m, readMouse(&m->x, &m->y));
    takeEvents(nullptr, nullptr);
    if (quitRequested()) {
        return false;
    }
    if (s->sprite_typo2 != nullptr) {
        keyMagenta(s->sprite_typo2);
        drawSmall(s, "chargement...", kWaitingWordX, kWaitingWordY);
    }
    presentFrame(s->match.screen);
    return true;
}

void showMainScreen(SDL_Surface* screen, SDL_Surface* sprite_btn, SDL_Surface* sprite_fondm) {
    MenuSheets s{};
    s.match.screen = screen;
    s.sprite_btn = sprite_btn;
    s.sprite_fondm = sprite_fondm;
    MenuState m;
    initMenu(&m);
    m.x = -1;  // the pointer is not read yet: every button shows its plain image
    m.y = -1;
    keyMagenta(sprite_btn);
    drawBackground(&s);
    buttonStep(&m, &s);
    presentFrame(screen);
}
