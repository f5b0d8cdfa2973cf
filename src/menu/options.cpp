// The options screen: the music switch and the credits.

#include "menu/menu_state.h"

// The switch pauses and resumes the device; the position in the music is
// kept either way. Without music the device is not open and nothing changes.
void optionsScreen(MenuState* m, const MenuSheets* s) {
    drawLarge(s, "option", 75, 160);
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
