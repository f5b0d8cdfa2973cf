// The menu state: the button table, the rules for pressing its buttons, the
// mouse it reads and its two text styles.

#include "screens/menu_state.h"

#include <cstring>

#include "draw/text.h"
#include "platform/display.h"
#include "platform/settings.h"
#include "screens/match_settings.h"

namespace {

MouseReader mouseReader = nullptr;

// One button row: where it stands, where its normal image lies in the sheet,
// the screen it leads to and whether it launches the match.
void setButton(int* row, int x, int y, int sheetY, int target, int launch) {
    row[kButX] = x;
    row[kButY] = y;
    row[kButSheetY] = sheetY;
    row[kButTarget] = target;
    row[kButLaunch] = launch;
}

}  // namespace

void initMenu(MenuState* m) {
    m->ident = kMainScreen;
    m->action = MenuAction::kNone;
    m->play = 0;
    m->nbplay = 2;
    m->nom = arenaLevel(settings()->arena);
    m->modif = 0;
    m->x = 0;
    m->y = 0;
    std::memset(m->parmBut, 0, sizeof m->parmBut);

    m->parmBut[kMainScreen][0][0] = 4;
    setButton(m->parmBut[kMainScreen][1], 256, 193, 0, kSettingsScreen, 0);
    setButton(m->parmBut[kMainScreen][2], 93, 286, 128, kInfoScreen, 0);
    setButton(m->parmBut[kMainScreen][3], 483, 286, 256, kOptionsScreen, 0);
    setButton(m->parmBut[kMainScreen][4], 256, 384, 384, kQuit, 0);

    // The back button stands two pixels higher on the settings screen.
    m->parmBut[kSettingsScreen][0][0] = 2;
    setButton(m->parmBut[kSettingsScreen][1], 512, 448, 640, kMainScreen, 0);
    setButton(m->parmBut[kSettingsScreen][2], 112, 448, 512, kSettingsScreen, 1);
    m->parmBut[kInfoScreen][0][0] = 1;
    setButton(m->parmBut[kInfoScreen][1], 512, 450, 640, kMainScreen, 0);
    m->parmBut[kOptionsScreen][0][0] = 1;
    setButton(m->parmBut[kOptionsScreen][1], 512, 450, 640, kMainScreen, 0);
}

bool insideStrict(int x, int y, int left, int top, int w, int h) {
    return left < x && x < left + w && top < y && y < top + h;
}

bool insideChoice(int x, int y, int left, int top, int w, int h) {
    return left < x && x <= left + w && top < y && y <= top + h;
}

bool overButton(const int* button, int x, int y) {
    return insideStrict(x, y, button[kButX], button[kButY], kButtonW, kButtonH);
}

void releaseLatch(MenuState* m, Uint8 mouseButtons) {
    if (mouseButtons == 0) {
        m->modif = 0;
    }
}

void pressButton(MenuState* m, const int* button) {
    m->modif = 1;
    m->ident = button[kButTarget];
    m->play = button[kButLaunch];
}

Uint8 readMouse(int* x, int* y) {
    return mouseReader != nullptr ? mouseReader(x, y) : pictureMouseState(x, y);
}

void menuUseMouse(MouseReader reader) {
    mouseReader = reader;
}

void drawLarge(const MenuSheets* s, const char* text, int x, int y) {
    drawTXT(text, x, y, s->match.sprite_typo, s->match.screen, kLargeCell);
}

void drawSmall(const MenuSheets* s, const char* text, int x, int y) {
    drawTXT(text, x, y, s->sprite_typo2, s->match.screen, kSmallCell);
}

bool choiceWord(const MenuState* m, const MenuSheets* s, const char* word, int x, int y, int w,
                bool selected) {
    if (selected) {
        drawSmall(s, word, x, y);
    } else {
        drawLarge(s, word, x, y);
    }
    return insideChoice(m->x, m->y, x, y, w, 24) && readMouse(nullptr, nullptr) != 0;
}
