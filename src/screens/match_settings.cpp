// The match settings screen: player count, level choice and the launch.

#include "screens/match_settings.h"

#include <cstring>
#include <iterator>

#include "draw/sheet.h"
#include "input/layout.h"
#include "input/match_input.h"
#include "platform/settings.h"
#include "screens/online_menu.h"

namespace {

// A level choice: its icon in the item sheet, where the icon stands, the level
// file it selects and where the "X" goes under it.
struct LevelChoice {
    int sheetX;
    int x;
    const char* nom;
    int markX;
};

constexpr int kIconY = 320;
constexpr int kIconSize = 64;
constexpr int kMarkY = 384;
// The "X" sits 22 pixels into the first icon but 25 into the others.
constexpr LevelChoice kLevels[] = {
    {192, 477, "lv/lv1", 499},
    {256, 542, "", 567},
    {320, 607, "lv/lv2", 632},
};

bool mouseHeld() {
    return readMouse(nullptr, nullptr) != 0;
}

}  // namespace

const char* arenaLevel(int arena) {
    constexpr int kArenas = static_cast<int>(std::size(kLevels));
    return kLevels[arena >= 1 && arena <= kArenas ? arena - 1 : kArenas - 1].nom;
}

bool settingsScreen(MenuState* m, const MenuSheets* s) {
    if (m->play == 1) {
        m->play = 0;
        m->action = MenuAction::kPlay;  // the top screen starts the match
        return true;
    }
    drawLarge(s, "parametres de la partie", 75, 160);
    drawLarge(s, "nb de joueur", 112, 256);
    if (choiceWord(m, s, "1", 162, 300, 9, m->nbplay == 1)) {
        m->nbplay = 1;
    }
    if (choiceWord(m, s, "2", 222, 300, 9, m->nbplay == 2)) {
        m->nbplay = 2;
    }

    // The controls the match will use, as things stand: plugging a gamepad
    // in or out changes the automatic choice.
    drawLarge(s, "controles", 112, 352);
    drawSmall(s, layoutName(chooseLayout(settings()->controls, m->nbplay, padsConnected())), 112,
              392);

    drawLarge(s, "choix du niveau", 477, 255);
    for (int k = 0; k < static_cast<int>(std::size(kLevels)); ++k) {
        const LevelChoice& level = kLevels[k];
        blitCell(s->match.sprite_item, level.sheetX, 0, kIconSize, kIconSize, s->match.screen,
                 level.x, kIconY);
        if (insideStrict(m->x, m->y, level.x, kIconY, kIconSize, kIconSize) && mouseHeld()) {
            m->nom = level.nom;
            settings()->arena = k + 1;  // kept for the next run and for --host
        }
    }
    const LevelChoice* marked = &kLevels[2];
    for (const LevelChoice& level : kLevels) {
        if (std::strcmp(m->nom, level.nom) == 0) {
            marked = &level;
        }
    }
    drawLarge(s, "X", marked->markX, kMarkY);
    return onlineChoices(m, s);
}
