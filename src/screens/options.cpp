// The options screen: a row for each setting, then the credits. A change
// takes effect at once and is written to the settings file.

#include "screens/options.h"

#include <algorithm>
#include <cstring>

#include "draw/text.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/settings.h"

namespace {

constexpr int kLabelX = 100;
constexpr int kNonX = 440;
constexpr int kOuiX = 540;
constexpr int kMusicY = 206;
constexpr int kEffectsY = 242;
constexpr int kFullscreenY = 278;
constexpr int kFillY = 314;
constexpr int kWindowY = 350;
constexpr int kControlsY = 386;  // the title; its words go on the line below
constexpr int kControlsWordsY = 422;
constexpr int kCreditY = 482;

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

// A label and its two words on one line, the first standing for value
// first, the second for second. Each word's box is as wide as the word in the
// small font, and at least three letters wide. True when a click changed
// `value`.
bool pairRow(const MenuState* m, const MenuSheets* s, const char* label, int y,
             const char* const (&words)[2], const int (&values)[2], int* value) {
    drawLarge(s, label, kLabelX, y);
    const int before = *value;
    const int x[] = {kNonX, kOuiX};
    for (int k = 0; k < 2; ++k) {
        const int w = kSmallCell * std::max(3, static_cast<int>(std::strlen(words[k])));
        if (choiceWord(m, s, words[k], x[k], y, w, *value == values[k])) {
            *value = values[k];
        }
    }
    return *value != before;
}

bool switchRow(const MenuState* m, const MenuSheets* s, const char* label, int y, int* value) {
    return pairRow(m, s, label, y, {"non", "oui"}, {0, 1}, value);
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
// the fullscreen switch acts at once, like F11, and so do the fullscreen scale
// ("net": whole factors, "plein": as large as fits) and the window's size.
// The controls apply from the next match.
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
    // Both rows are drawn whichever was clicked.
    const bool fill = pairRow(m, s, "echelle", kFillY, {"net", "plein"}, {0, 1}, &chosen->fill);
    const bool window =
        pairRow(m, s, "fenetre", kWindowY, {"x1", "x2"}, {1, 2}, &chosen->windowScale);
    if (fill || window) {
        applyDisplaySettings();
        settingChanged();
    }
    if (controlsRow(m, s, &chosen->controls)) {
        settingChanged();
    }
    drawLarge(s, "credit", 75, kCreditY);
    drawLarge(s, "equipe brevalis", 75, kCreditY + 36);
}
