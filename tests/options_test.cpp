// The information and options screens, drawn from fake sheets.

#include "app/settings.h"
#include "menu_support.h"

namespace {

// The options screen with an open (dummy) audio device that plays silence.
class OptionsScreen : public MenuTest {
   protected:
    void SetUp() override {
        MenuTest::SetUp();
        m.ident = kOptionsScreen;
        SDL_AudioSpec want{};
        want.freq = 8000;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 256;
        want.callback = [](void*, Uint8*, int) {};
        ASSERT_EQ(SDL_OpenAudio(&want, nullptr), 0) << SDL_GetError();
        SDL_PauseAudio(0);
    }
    void TearDown() override {
        SDL_CloseAudio();
        MenuTest::TearDown();
    }
};

TEST_F(OptionsScreen, FirstEntryShowsTheMusicOn) {
    passWith(10, 10, 0);
    EXPECT_TRUE(smallFontAt(screen, 440, 256));             // "oui"
    EXPECT_TRUE(largeFontAt(screen, 340, 256));             // "non"
    EXPECT_EQ(pixelAt(screen, 75, 160), glyphColour(24));   // "option"
    EXPECT_EQ(pixelAt(screen, 360, 218), glyphColour(22));  // "musique"
    EXPECT_EQ(pixelAt(screen, 360, 342), glyphColour(12));  // "credit"
    EXPECT_EQ(pixelAt(screen, 150, 392), glyphColour(14));  // the credits line
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
}

// Each word's box is 39 x 24, starting just right of and below the word. A
// click pauses or resumes the device at once and shows in the next pass.
TEST_F(OptionsScreen, SwitchBoxes) {
    struct Case {
        int x, y, from, to;
    };
    const Case cases[] = {{341, 257, 1, 0}, {379, 280, 1, 0}, {340, 270, 1, 1}, {380, 270, 1, 1},
                          {360, 256, 1, 1}, {360, 281, 1, 1}, {441, 257, 0, 1}, {479, 280, 0, 1},
                          {440, 270, 0, 0}, {480, 270, 0, 0}, {460, 256, 0, 0}, {460, 281, 0, 0},
                          {360, 270, 0, 0}, {460, 270, 1, 1}};
    for (const Case& c : cases) {
        m.sound = c.from;
        SDL_PauseAudio(c.from == 1 ? 0 : 1);
        clickAt(c.x, c.y);
        EXPECT_EQ(m.sound, c.to) << c.x << "," << c.y;
        EXPECT_EQ(SDL_GetAudioStatus(), c.to == 1 ? SDL_AUDIO_PLAYING : SDL_AUDIO_PAUSED)
            << c.x << "," << c.y;
        EXPECT_TRUE(smallFontAt(screen, c.to == 1 ? 440 : 340, 256)) << c.x << "," << c.y;
        EXPECT_TRUE(largeFontAt(screen, c.to == 1 ? 340 : 440, 256)) << c.x << "," << c.y;
    }
}

// The word's font shows the state as it was when the word was drawn: "non"
// comes before "oui", so a press on "oui" shows on "non" only the next pass.
TEST_F(OptionsScreen, ClickShowsInTheNextPass) {
    m.sound = 0;
    passWith(450, 270, kLeftButton);
    EXPECT_EQ(m.sound, 1);
    EXPECT_TRUE(smallFontAt(screen, 340, 256));
    passWith(450, 270, kLeftButton);
    EXPECT_TRUE(largeFontAt(screen, 340, 256));
    EXPECT_TRUE(smallFontAt(screen, 440, 256));
}

// The controls choice, one word a line under its title, the chosen one in
// the small font. Each word's box starts just right of and below the word,
// is as wide as the word in the large font and 24 high.
TEST_F(OptionsScreen, ControlsChoiceBoxes) {
    constexpr ControlLayout kAuto = ControlLayout::kAuto;
    constexpr ControlLayout kShared = ControlLayout::kSharedKeyboard;
    constexpr ControlLayout kGamepad = ControlLayout::kGamepad;
    struct Case {
        int x, y;
        ControlLayout from, to;
    };
    const Case cases[] = {
        {101, 257, kGamepad, kAuto},    {200, 280, kGamepad, kAuto},
        {100, 270, kGamepad, kGamepad}, {201, 270, kGamepad, kGamepad},
        {150, 256, kGamepad, kGamepad}, {101, 291, kAuto, kShared},
        {275, 314, kAuto, kShared},     {276, 300, kAuto, kAuto},
        {150, 315, kAuto, kAuto},       {101, 325, kAuto, kGamepad},
        {275, 348, kShared, kGamepad},  {150, 349, kShared, kShared},
        {150, 290, kGamepad, kGamepad},
    };
    const int wordY[] = {256, 290, 324};
    for (const Case& c : cases) {
        settings()->controls = c.from;
        clickAt(c.x, c.y);
        EXPECT_EQ(settings()->controls, c.to) << c.x << "," << c.y;
        for (int k = 0; k < 3; ++k) {
            const bool chosen = static_cast<int>(c.to) == k;
            EXPECT_EQ(smallFontAt(screen, 100, wordY[k]), chosen)
                << c.x << "," << c.y << " word " << k;
            EXPECT_EQ(largeFontAt(screen, 100, wordY[k]), !chosen)
                << c.x << "," << c.y << " word " << k;
        }
        EXPECT_EQ(m.sound, 1);  // the music switch is another row
    }
    EXPECT_EQ(pixelAt(screen, 75, 218), glyphColour(12));  // "controles"
    settings()->controls = kAuto;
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
        EXPECT_EQ(m.sound, 1);
        EXPECT_EQ(m.nbplay, 2);
        EXPECT_STREQ(m.nom, "lv/lv2");
    }
}

}  // namespace
