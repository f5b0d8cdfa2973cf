// The information and options screens, drawn from fake sheets.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "menu_support.h"
#include "platform/audio.h"
#include "platform/settings.h"

namespace {

constexpr int kNonX = 440;
constexpr int kOuiX = 540;
constexpr int kMusicY = 206;
constexpr int kEffectsY = 242;
constexpr int kFullscreenY = 278;
constexpr int kFillY = 314;
constexpr int kWindowY = 350;
constexpr int kCreditY = 482;

// A music that plays its sample number, so a block tells where it came from.
std::vector<Sint16> countingMusic() {
    std::vector<Sint16> music(20000);
    for (std::size_t i = 0; i < music.size(); ++i) {
        music[i] = static_cast<Sint16>(128 + i);  // * 12 / 128 stays distinct per 11
    }
    return music;
}

std::vector<Effect> heard;
void listen(Effect e) {
    heard.push_back(e);
}

// The options screen over the mixer (fed directly, no device) and a private
// settings directory.
class OptionsScreen : public MenuTest {
   protected:
    void SetUp() override {
        MenuTest::SetUp();
        m.ident = kOptionsScreen;
        config = std::filesystem::temp_directory_path() / "brevalis-tests" /
                 ("options-" + std::to_string(getpid()));
        std::filesystem::remove_all(config);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setMusicOn(true);
        setEffectsOn(true);
        const Sound musicSound{musicSamples.data(), static_cast<Uint32>(musicSamples.size())};
        // Only the strike sounds, so the switches' own clicks stay out of the mix.
        effectSounds[static_cast<int>(Effect::kStrike)] =
            Sound{tone.data(), static_cast<Uint32>(tone.size())};
        audioUseSounds(&musicSound, effectSounds);
        heard.clear();
        audioListen(listen);
    }
    void TearDown() override {
        audioListen(nullptr);
        closeAudio();
        setMusicOn(true);
        setEffectsOn(true);
        std::filesystem::remove_all(config);
        MenuTest::TearDown();
    }
    // The mixer's next 64 samples.
    std::vector<Sint16> block() {
        std::vector<Sint16> out(64, 0);
        mixSamples(out.data(), 64);
        return out;
    }
    std::string file() {
        std::ifstream in(config / "brevalis" / "settings");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path config;
    std::vector<Sint16> musicSamples = countingMusic();
    std::vector<Sint16> tone = std::vector<Sint16>(4000, 16000);
    Sound effectSounds[kEffectCount] = {};
};

TEST_F(OptionsScreen, FirstEntryShowsTheSoundOnInAWindow) {
    passWith(10, 10, 0);
    for (const int y : {kMusicY, kEffectsY}) {
        EXPECT_TRUE(smallFontAt(screen, kOuiX, y)) << y;
        EXPECT_TRUE(largeFontAt(screen, kNonX, y)) << y;
    }
    EXPECT_TRUE(smallFontAt(screen, kNonX, kFullscreenY));
    EXPECT_TRUE(largeFontAt(screen, kOuiX, kFullscreenY));
    EXPECT_TRUE(smallFontAt(screen, kOuiX, kFillY));  // "plein": as large as fits
    EXPECT_TRUE(largeFontAt(screen, kNonX, kFillY));
    EXPECT_TRUE(smallFontAt(screen, kNonX, kWindowY));  // "x1": the picture's own size
    EXPECT_TRUE(largeFontAt(screen, kOuiX, kWindowY));
    EXPECT_EQ(pixelAt(screen, 100, kFullscreenY), glyphColour(25));  // "plein ecran"
    EXPECT_EQ(pixelAt(screen, 100, kFillY), glyphColour(14));        // "echelle"
    EXPECT_EQ(pixelAt(screen, 100, kWindowY), glyphColour(15));      // "fenetre"
    EXPECT_EQ(pixelAt(screen, 75, 160), glyphColour(24));            // "option"
    EXPECT_EQ(pixelAt(screen, 100, kMusicY), glyphColour(22));       // "musique"
    EXPECT_EQ(pixelAt(screen, 100, kEffectsY), glyphColour(14));     // "effets"
    EXPECT_EQ(pixelAt(screen, 75, kCreditY), glyphColour(12));       // "credit"
    EXPECT_EQ(pixelAt(screen, 75, kCreditY + 36), glyphColour(14));  // the credits line
    EXPECT_TRUE(heard.empty());
}

// Each word's box is 24 high and as wide as the word in the small font (at
// least three letters), starting just right of and below the word. A click
// switches at once and shows in the next pass; only a change clicks and
// reaches the file. The display rows do nothing more here: there is no
// window to resize.
TEST_F(OptionsScreen, TwoWordRowBoxes) {
    const struct {
        int y;
        int* value;
        int* other;     // another row's, which stays 1
        int values[2];  // what the word at kNonX and the one at kOuiX stand for
        int widths[2];
        const char* key;
    } rows[] = {
        {kMusicY, &settings.music, &settings.effects, {0, 1}, {39, 39}, "music = "},
        {kEffectsY, &settings.effects, &settings.music, {0, 1}, {39, 39}, "effects = "},
        {kFullscreenY, &settings.fullscreen, &settings.music, {0, 1}, {39, 39}, "fullscreen = "},
        {kFillY, &settings.fill, &settings.music, {0, 1}, {39, 65}, "fill = "},  // "plein"
        {kWindowY, &settings.windowScale, &settings.music, {1, 2}, {39, 39}, "window-scale = "}};
    const int wordX[] = {kNonX, kOuiX};
    for (const auto& row : rows) {
        for (int k = 0; k < 2; ++k) {
            const int x = wordX[k];
            const int w = row.widths[k];
            const struct {
                int x, y;
                bool inside;
            } probes[] = {{x + 1, 1, true},       {x + w, 24, true},     {x, 14, false},
                          {x + w + 1, 14, false}, {x + w / 2, 0, false}, {x + w / 2, 25, false},
                          {x + w / 2, 14, true}};
            for (const auto& probe : probes) {
                for (const int from : {row.values[1 - k], row.values[k]}) {
                    *row.value = from;
                    *row.other = 1;
                    heard.clear();
                    clickAt(probe.x, row.y + probe.y);
                    const std::string where =
                        std::to_string(probe.x) + "," + std::to_string(row.y + probe.y);
                    const int to = probe.inside ? row.values[k] : from;
                    EXPECT_EQ(*row.value, to) << where;
                    EXPECT_EQ(*row.other, 1) << where;
                    const int shown = to == row.values[1] ? 1 : 0;
                    EXPECT_TRUE(smallFontAt(screen, wordX[shown], row.y)) << where;
                    EXPECT_TRUE(largeFontAt(screen, wordX[1 - shown], row.y)) << where;
                    const bool changed = from != to;
                    EXPECT_EQ(heard.size(), changed ? 1u : 0u) << where;
                    if (changed) {
                        EXPECT_NE(file().find(row.key + std::to_string(to)), std::string::npos)
                            << where << "\n"
                            << file();
                    }
                }
            }
        }
    }
}

// The word's font shows the state as it was when the word was drawn: "non"
// comes before "oui", so a press on "oui" shows on "non" only the next pass.
TEST_F(OptionsScreen, ClickShowsInTheNextPass) {
    settings.music = 0;
    passWith(kOuiX + 10, kMusicY + 14, kLeftButton);
    EXPECT_EQ(settings.music, 1);
    EXPECT_TRUE(smallFontAt(screen, kNonX, kMusicY));
    passWith(kOuiX + 10, kMusicY + 14, kLeftButton);
    EXPECT_TRUE(largeFontAt(screen, kNonX, kMusicY));
    EXPECT_TRUE(smallFontAt(screen, kOuiX, kMusicY));
    EXPECT_EQ(heard.size(), 1u) << "holding the button clicks once";
}

// "non" holds the music where it is; "oui" carries on from that sample.
// The effects keep sounding meanwhile, until their own switch goes off.
TEST_F(OptionsScreen, MusicStopsAndResumesWhereItWas) {
    const std::vector<Sint16> first = block();
    EXPECT_EQ(first[0], 128 * 12 / 128);
    EXPECT_EQ(musicPosition(), 64u);

    clickAt(kNonX + 10, kMusicY + 14);
    playEffect(Effect::kStrike);
    for (int k = 0; k < 3; ++k) {
        for (const Sint16 s : block()) {
            ASSERT_EQ(s, 16000 * kEffectVolume / 128) << "the effects alone";
        }
    }
    EXPECT_EQ(musicPosition(), 64u);

    clickAt(kNonX + 10, kEffectsY + 14);  // effects off: the tone stops at once
    for (const Sint16 s : block()) {
        ASSERT_EQ(s, 0);
    }
    clickAt(kOuiX + 10, kMusicY + 14);
    const std::vector<Sint16> resumed = block();
    EXPECT_EQ(resumed[0], (128 + 64) * 12 / 128);
    EXPECT_EQ(resumed[63], (128 + 127) * 12 / 128);
}

// With the settings directory blocked by a file, a change still takes effect
// and the game says once that it could not keep it.
TEST_F(OptionsScreen, UnwritableSettingsGoOn) {
    std::filesystem::create_directories(config);
    std::ofstream(config / "brevalis") << "a file where the directory should be";
    testing::internal::CaptureStdout();
    clickAt(kNonX + 10, kMusicY + 14);
    passWith(10, 10, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(settings.music, 0);
    EXPECT_EQ(out.rfind("Reglages non enregistres: ", 0), 0u) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    for (const Sint16 s : block()) {
        ASSERT_EQ(s, 0) << "the music is off all the same";
    }
}

// The controls choice, its words on the line under its title, the chosen one
// in the small font. Each word's box starts just right of and below the
// word, is as wide as the word in the large font and 24 high. A change
// clicks and reaches the file.
TEST_F(OptionsScreen, ControlsChoiceBoxes) {
    constexpr ControlLayout kAuto = ControlLayout::kAuto;
    constexpr ControlLayout kShared = ControlLayout::kSharedKeyboard;
    constexpr ControlLayout kGamepad = ControlLayout::kGamepad;
    constexpr int kWordY = 422;
    const int wordX[] = {150, 290, 505};
    struct Case {
        int x, y;
        ControlLayout from, to;
    };
    const Case cases[] = {
        {151, 423, kGamepad, kAuto},    {250, 446, kGamepad, kAuto},
        {150, 433, kGamepad, kGamepad}, {251, 433, kGamepad, kGamepad},
        {200, 422, kGamepad, kGamepad}, {291, 423, kAuto, kShared},
        {465, 446, kAuto, kShared},     {466, 433, kAuto, kAuto},
        {300, 447, kAuto, kAuto},       {506, 423, kAuto, kGamepad},
        {680, 446, kShared, kGamepad},  {600, 447, kShared, kShared},
        {300, 433, kShared, kShared},
    };
    for (const Case& c : cases) {
        settings.controls = c.from;
        heard.clear();
        clickAt(c.x, c.y);
        EXPECT_EQ(settings.controls, c.to) << c.x << "," << c.y;
        for (int k = 0; k < 3; ++k) {
            const bool chosen = static_cast<int>(c.to) == k;
            EXPECT_EQ(smallFontAt(screen, wordX[k], kWordY), chosen)
                << c.x << "," << c.y << " word " << k;
            EXPECT_EQ(largeFontAt(screen, wordX[k], kWordY), !chosen)
                << c.x << "," << c.y << " word " << k;
        }
        EXPECT_EQ(settings.music, 1);  // the music switch is another row
        EXPECT_EQ(heard.size(), c.from != c.to ? 1u : 0u) << c.x << "," << c.y;
    }
    EXPECT_EQ(file(), formatSettings(settings)) << "the file follows the screen";
    EXPECT_EQ(pixelAt(screen, 100, 386), glyphColour(12));  // "controles"
}

// The panel goes whole at (72, 159) with the title over it; no place on the
// screen but the back button reacts to the mouse.
using InformationScreen = MenuTest;

TEST_F(InformationScreen, PanelTitleAndNoHotSpots) {
    m.ident = kInfoScreen;
    passWith(10, 10, 0);
    struct Probe {
        int x, y;
        Rgb want;
    };
    const Probe probes[] = {{72, 159, kInfoColour},
                            {72 + kInfoW - 1, 159 + kInfoH - 1, kInfoColour},
                            {71, 159, kMenuBackground},
                            {72, 158, kMenuBackground},
                            {72 + kInfoW, 180, kMenuBackground},
                            {100, 159 + kInfoH, kMenuBackground},
                            {75, 160, glyphColour(18)}};  // "information"
    for (const Probe& p : probes) {
        EXPECT_EQ(pixelAt(screen, p.x, p.y), p.want) << p.x << "," << p.y;
    }
    const int clicks[][2] = {{100, 180}, {350, 270}, {450, 270},
                             {165, 310}, {560, 350}, {400, 220}};
    for (const auto& c : clicks) {
        clickAt(c[0], c[1]);
        EXPECT_EQ(m.ident, kInfoScreen);
        EXPECT_EQ(settings.music, 1);
        EXPECT_EQ(m.nbplay, 2);
        EXPECT_STREQ(m.nom, "lv/lv2");
    }
}

}  // namespace
