// The options screen: a row for each setting, then the credits. A change
// takes effect at once and is written to the settings file.

#include <cstring>

#include "platform/audio.h"
#include "platform/display.h"
#include "platform/settings.h"
#include "draw/text.h"
#include "screens/menu_state.h"

namespace {

constexpr int kLabelX = 100;
constexpr int kNonX = 440;
constexpr int kOuiX = 540;
constexpr int kMusicY = 206;
constexpr int kEffectsY = 242;
constexpr int kFullscreenY = 278;
constexpr int kControlsY = 314;  // the title; its words go on the line below
constexpr int kControlsWordsY = 350;

// The controls choice: "auto" gives two players the shared keyboard when no
// gamepad is connected.
struct ControlsChoice {
    const char* word;
    int x;
    ControlLayout layout;
};
constexpr ControlsChoice kControlsChoices[] = {
    {"auto", 150, ControlLayout::kAuto},
    {"clavier", 290, ControlLayout::kSharedKeyboard},
    {"manette", 505, ControlLayout::kGamepad},
};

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

// The controls title and its three words, each box as wide as the word in
// the large font. True when a click changed the choice.
bool controlsRow(const MenuState* m, const MenuSheets* s, ControlLayout* layout) {
    drawLarge(s, "controles", kLabelX, kControlsY);
    const ControlLayout before = *layout;
    for (const ControlsChoice& c : kControlsChoices) {
        const int w = static_cast<int>(std::strlen(c.word)) * kLargeCell;
        if (choiceWord(m, s, c.word, c.x, kControlsWordsY, w, *layout == c.layout)) {
            *layout = c.layout;
        }
    }
    return *layout != before;
}

// The menu pass writes the file (saveSettingsIfChanged), so a change made
// by F11 is kept the same way.
void settingChanged() {
    playEffect(Effect::kClick);
}

}  // namespace

// The music switch holds the music where it is and resumes it from there;
// the effects switch silences the effects (the device itself keeps running);
// the fullscreen switch acts at once, like F11. The controls apply from the
// next match.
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
    if (switchRow(m, s, "plein ecran", kFullscreenY, &chosen->fullscreen)) {
        setFullscreen(chosen->fullscreen == 1);  // a desktop too small sets it back
        settingChanged();
    }
    if (controlsRow(m, s, &chosen->controls)) {
        settingChanged();
    }
    drawLarge(s, "credit", 75, 410);
    drawLarge(s, "equipe brevalis", 75, 446);
}
