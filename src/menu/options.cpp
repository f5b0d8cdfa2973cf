// The options screen: a row for each setting, then the credits. A change
// takes effect at once and is written to the settings file.

#include "app/audio.h"
#include "app/settings.h"
#include "menu/menu_state.h"

namespace {

constexpr int kLabelX = 100;
constexpr int kNonX = 440;
constexpr int kOuiX = 540;
constexpr int kMusicY = 206;
constexpr int kEffectsY = 242;

// A label and its "non" / "oui" switch on one line. Each word's box is as
// wide as the word in the small font. True when a click changed `value`.
bool switchRow(const MenuState* m, const MenuSheets* s, const char* label, int y, int* value) {
    drawLarge(s, label, kLabelX, y);
    const int before = *value;
    if (choiceWord(m, s, "non", kNonX, y, 39, *value == 0)) {
        *value = 0;
    }
    if (choiceWord(m, s, "oui", kOuiX, y, 39, *value == 1)) {
        *value = 1;
    }
    return *value != before;
}

void settingChanged() {
    playEffect(Effect::kClick);
    saveSettings();  // on failure it says so; the game goes on either way
}

}  // namespace

// The music switch holds the music where it is and resumes it from there;
// the effects switch silences the effects. The device itself keeps running.
void optionsScreen(MenuState* m, const MenuSheets* s) {
    Settings* chosen = settings();
    drawLarge(s, "option", 75, 160);
    if (switchRow(m, s, "musique", kMusicY, &chosen->music)) {
        setMusicOn(chosen->music == 1);
        settingChanged();
    }
    if (switchRow(m, s, "effets", kEffectsY, &chosen->effects)) {
        setEffectsOn(chosen->effects == 1);
        settingChanged();
    }
    drawLarge(s, "credit", 75, 410);
    drawLarge(s, "equipe brevalis", 75, 446);
}
