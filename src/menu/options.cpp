// The options screen: the music switch, the controls and the credits.

#include <cstring>

#include "app/settings.h"
#include "draw/text.h"
#include "menu/menu_state.h"

namespace {

// The controls choice, one word a line under its title: "auto" gives two
// players the shared keyboard when no gamepad is connected.
struct ControlsChoice {
    const char* word;
    int y;
    ControlLayout layout;
};
constexpr int kControlsX = 100;
constexpr ControlsChoice kControlsChoices[] = {
    {"auto", 256, ControlLayout::kAuto},
    {"clavier", 290, ControlLayout::kSharedKeyboard},
    {"manette", 324, ControlLayout::kGamepad},
};

void controlsChoice(const MenuState* m, const MenuSheets* s) {
    drawLarge(s, "controles", 75, 218);
    Settings* run = settings();
    for (const ControlsChoice& c : kControlsChoices) {
        const int w = static_cast<int>(std::strlen(c.word)) * kLargeCell;
        if (choiceWord(m, s, c.word, kControlsX, c.y, w, run->controls == c.layout)) {
            run->controls = c.layout;
        }
    }
}

}  // namespace

// The switch pauses and resumes the device; the position in the music is
// kept either way. Without music the device is not open and nothing changes.
void optionsScreen(MenuState* m, const MenuSheets* s) {
    drawLarge(s, "option", 75, 160);
    controlsChoice(m, s);
    drawLarge(s, "musique", 360, 218);
    if (choiceWord(m, s, "non", 340, 256, 39, m->sound == 0)) {
        m->sound = 0;
        SDL_PauseAudio(1);
    }
    if (choiceWord(m, s, "oui", 440, 256, 39, m->sound == 1)) {
        m->sound = 1;
        SDL_PauseAudio(0);
    }
    drawLarge(s, "credit", 360, 342);
    drawLarge(s, "equipe Brevalis", 150, 392);
}
