#include "screens/menu.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "draw/text.h"
#include "interlude_support.h"
#include "menu_support.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/quit.h"
#include "platform/settings.h"
#include "screen_loops.h"
#include "screens/game.h"
#include "screens/match_settings.h"
#include "screens/top.h"

namespace {

// Main screen buttons: (x, y) and their band in the button sheet.
struct Button {
    int x, y, band;
};
constexpr Button kPlay{256, 193, 0};
constexpr Button kInfo{93, 286, 2};
constexpr Button kOptions{483, 286, 4};
constexpr Button kQuitButton{256, 384, 6};
constexpr Button kMainButtons[] = {kPlay, kInfo, kOptions, kQuitButton};
constexpr Button kSettingsBack{512, 448, 10};
constexpr Button kLaunch{112, 448, 8};

using MenuPass = MenuTest;

TEST(MenuButtons, HitBoxIsStrictOnAllFourSides) {
    MenuState m;
    initMenu(&m);
    const int* play = m.parmBut[kMainScreen][1];  // 300 x 64 at (256, 193)
    struct Case {
        int x, y;
        bool over;
    };
    for (const Case c : {Case{257, 194, true}, Case{555, 256, true}, Case{256, 220, false},
                         Case{556, 220, false}, Case{400, 193, false}, Case{400, 257, false}}) {
        EXPECT_EQ(overButton(play, c.x, c.y), c.over) << c.x << "," << c.y;
    }
}

TEST(MenuButtons, LatchHoldsUntilEveryButtonIsUp) {
    MenuState m;
    initMenu(&m);
    pressButton(&m, m.parmBut[kSettingsScreen][2]);  // launch
    EXPECT_EQ(m.modif, 1);
    EXPECT_EQ(m.ident, kSettingsScreen);
    EXPECT_EQ(m.play, 1);
    for (Uint8 held :
         {kLeftButton, kMiddleButton, kRightButton, Uint8(kLeftButton | kRightButton)}) {
        releaseLatch(&m, held);
        EXPECT_EQ(m.modif, 1) << int(held);
    }
    releaseLatch(&m, 0);
    EXPECT_EQ(m.modif, 0);
}

TEST_F(MenuPass, StartsOnTheMainScreenWithItsFourButtons) {
    EXPECT_TRUE(passWith(10, 10, 0));
    for (const Button& b : kMainButtons) {
        EXPECT_EQ(buttonFace(b.x, b.y), bandColour(b.band)) << b.x << "," << b.y;
    }
    EXPECT_EQ(pixelAt(screen, 10, 10), kMenuBackground);
}

// Start-up shows the main screen before the menu runs; the menu's first pass,
// with the pointer away from the buttons, must draw that very picture so the
// player sees no change.
TEST_F(MenuPass, EarlyMainScreenIsTheFirstPassPicture) {
    SDL_FillRect(screen, nullptr, 0);
    showMainScreen(screen, sheets.sprite_btn, sheets.sprite_fondm);
    std::vector<Rgb> early;
    for (int y = 0; y < screen->h; ++y) {
        for (int x = 0; x < screen->w; ++x) {
            early.push_back(pixelAt(screen, x, y));
        }
    }
    SDL_FillRect(screen, nullptr, 0);
    ASSERT_TRUE(passWith(10, 10, 0));
    int differing = 0;
    for (int y = 0; y < screen->h; ++y) {
        for (int x = 0; x < screen->w; ++x) {
            differing +=
                pixelAt(screen, x, y) == early[static_cast<std::size_t>(y * screen->w + x)] ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(early[static_cast<std::size_t>((kPlay.y + 32) * screen->w + kPlay.x + 150)],
              bandColour(kPlay.band));
}

// The button under the pointer shows its hover image, the one 64 rows below.
TEST_F(MenuPass, HoverShowsTheImageBelow) {
    passWith(kOptions.x + 1, kOptions.y + 1, 0);
    for (const Button& b : kMainButtons) {
        const int band = b.x == kOptions.x ? b.band + 1 : b.band;
        EXPECT_EQ(buttonFace(b.x, b.y), bandColour(band)) << b.x << "," << b.y;
    }
    EXPECT_EQ(m.ident, kMainScreen);
}

// A press shows the bare background until every mouse button is up; dragging
// onto another button meanwhile does nothing. The release pass draws the new
// screen, with the hover image of the button then under the pointer.
TEST_F(MenuPass, PressHoldsTheBareBackgroundUntilRelease) {
    passWith(400, 220, kLeftButton);
    EXPECT_EQ(m.ident, kSettingsScreen);
    EXPECT_EQ(m.modif, 1);
    for (const Button& b : kMainButtons) {
        EXPECT_EQ(buttonFace(b.x, b.y), kMenuBackground);
    }
    const int drag[][2] = {{660, 480}, {260, 480}, {400, 220}, {660, 480}};
    for (const auto& p : drag) {
        passWith(p[0], p[1], kLeftButton);
        EXPECT_EQ(m.ident, kSettingsScreen);
        EXPECT_EQ(m.play, 0);
        EXPECT_EQ(buttonFace(kSettingsBack.x, kSettingsBack.y), kMenuBackground);
        EXPECT_EQ(pixelAt(screen, 75, 160), kMenuBackground);  // no title either
    }
    passWith(660, 480, 0);
    EXPECT_EQ(m.modif, 0);
    EXPECT_EQ(buttonFace(kSettingsBack.x, kSettingsBack.y), bandColour(kSettingsBack.band + 1));
    EXPECT_EQ(buttonFace(kLaunch.x, kLaunch.y), bandColour(kLaunch.band));
    EXPECT_FALSE(pixelAt(screen, 75, 160) == kMenuBackground);  // the title
}

// A press clicks once, however long it is held, and an edge press not at all.
std::vector<Effect> menuSounds;
TEST_F(MenuPass, APressClicksOnce) {
    menuSounds.clear();
    audioListen([](Effect e) { menuSounds.push_back(e); });
    clickAt(256, 220);  // the edge of "Jouer"
    EXPECT_TRUE(menuSounds.empty());
    for (int pass = 0; pass < 5; ++pass) {
        passWith(400, 220, kLeftButton);
    }
    passWith(400, 220, 0);
    audioListen(nullptr);
    EXPECT_EQ(menuSounds, std::vector<Effect>{Effect::kClick});
}

TEST_F(MenuPass, AnyMouseButtonPresses) {
    for (Uint8 held : {kLeftButton, kMiddleButton, kRightButton}) {
        initMenu(&m);
        passWith(400, 220, held);
        EXPECT_EQ(m.ident, kSettingsScreen) << int(held);
    }
}

// Presses on a button's edges, just outside its strict box, do nothing.
TEST_F(MenuPass, PressOnAnEdgeDoesNothing) {
    const int edges[][2] = {{256, 220}, {400, 193}, {556, 220}, {400, 257}};
    for (const auto& p : edges) {
        clickAt(p[0], p[1]);
        EXPECT_EQ(m.ident, kMainScreen) << p[0] << "," << p[1];
        EXPECT_EQ(m.modif, 0);
    }
}

// Every screen's buttons lead where they say, and back.
TEST_F(MenuPass, ButtonsLeadToTheirScreens) {
    struct Step {
        int x, y;
        int ident;
    };
    const Step route[] = {{400, 220, kSettingsScreen},
                          {660, 480, kMainScreen},
                          {240, 318, kInfoScreen},
                          {660, 482, kMainScreen},
                          {630, 318, kOptionsScreen},
                          {660, 482, kMainScreen},
                          {400, 416, kQuit}};
    for (const Step& s : route) {
        clickAt(s.x, s.y);
        ASSERT_EQ(m.ident, s.ident) << "after a click at " << s.x << "," << s.y;
    }
    EXPECT_FALSE(passWith(10, 10, 0));  // the quit screen ends the menu
}

// The back buttons of the information and options screens stand at y 450,
// two pixels below the settings screen's: y 450 is their top edge.
TEST_F(MenuPass, BackButtonEdgeDependsOnTheScreen) {
    m.ident = kInfoScreen;
    clickAt(600, 450);
    EXPECT_EQ(m.ident, kInfoScreen);
    m.ident = kSettingsScreen;
    clickAt(600, 450);
    EXPECT_EQ(m.ident, kMainScreen);
}

// Keys do nothing in the menu; a close request ends it at once, even while
// a press is still held.
TEST_F(MenuPass, OnlyACloseRequestIsHeard) {
    passWith(400, 220, kLeftButton);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    EXPECT_TRUE(passWith(400, 220, kLeftButton));
    EXPECT_EQ(m.ident, kSettingsScreen);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    for (int i = 0; i < 5; ++i) {  // behind a burst of other events
        SDL_PushEvent(&key);
    }
    SDL_PushEvent(&quit);
    EXPECT_FALSE(passWith(400, 220, kLeftButton));
    EXPECT_TRUE(quitRequested());
}

// --- the match settings screen -------------------------------------------

class MenuSettings : public MenuTest {
   protected:
    void SetUp() override {
        MenuTest::SetUp();
        m.ident = kSettingsScreen;
    }
    // The "X" marker's glyph at one of the three marker places.
    bool markedAt(int x) { return pixelAt(screen, x, 384) == glyphColour(33); }
};

constexpr int kIconX[] = {477, 542, 607};
constexpr int kMarkX[] = {499, 567, 632};

// "2" is chosen in the small font, the "X" stands under the third icon, and
// the item sheet is keyed before any match has run.
TEST_F(MenuSettings, FirstEntry) {
    passWith(10, 10, 0);
    EXPECT_TRUE(smallFontAt(screen, 222, 300));
    EXPECT_TRUE(largeFontAt(screen, 162, 300));
    EXPECT_TRUE(markedAt(632));
    EXPECT_FALSE(markedAt(499));
    EXPECT_FALSE(markedAt(567));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(pixelAt(screen, kIconX[k], 320), iconColour(k));
        EXPECT_EQ(pixelAt(screen, kIconX[k] + 40, 360), kMenuBackground) << "icon " << k;
    }
    EXPECT_EQ(pixelAt(screen, 75, 160), glyphColour(25));   // "parametres de la partie"
    EXPECT_EQ(pixelAt(screen, 112, 256), glyphColour(23));  // "nb de joueur"
    EXPECT_EQ(pixelAt(screen, 477, 255), glyphColour(12));  // "choix du niveau"
}

// Under the player count, the controls the match will use. The dummy driver
// has no gamepad, so "auto" gives two players the shared keyboard.
TEST_F(MenuSettings, ShowsTheControlsTheMatchWillUse) {
    struct Case {
        ControlLayout chosen;
        int nbplay;
        const char* shown;
    };
    const Case cases[] = {
        {ControlLayout::kAuto, 2, "clavier partage"},
        {ControlLayout::kAuto, 1, "clavier ou manette"},
        {ControlLayout::kSharedKeyboard, 2, "clavier partage"},
        {ControlLayout::kGamepad, 2, "manette et clavier"},
        {ControlLayout::kGamepad, 1, "clavier ou manette"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        settings()->controls = c.chosen;
        m.nbplay = c.nbplay;
        passWith(10, 10, 0);
        EXPECT_EQ(pixelAt(screen, 112, 352), glyphColour(12));  // "controles"
        expectText(screen, c.shown, 112, 392, kSmallCell, kMenuBackground);
        EXPECT_TRUE(smallFontAt(screen, 112, 392));
    }
    settings()->controls = ControlLayout::kAuto;
}

// The digits' boxes start just right of and below where they are drawn and
// are 9 x 24. A click shows in the next pass, as the small font.
TEST_F(MenuSettings, PlayerCountBoxes) {
    struct Case {
        int x, y, from, to;
    };
    const Case cases[] = {{163, 301, 2, 1}, {171, 324, 2, 1}, {162, 310, 2, 2}, {172, 310, 2, 2},
                          {165, 300, 2, 2}, {165, 325, 2, 2}, {223, 301, 1, 2}, {231, 324, 1, 2},
                          {222, 310, 1, 1}, {232, 310, 1, 1}, {225, 300, 1, 1}, {225, 325, 1, 1}};
    for (const Case& c : cases) {
        m.nbplay = c.from;
        clickAt(c.x, c.y);
        EXPECT_EQ(m.nbplay, c.to) << c.x << "," << c.y;
        EXPECT_TRUE(smallFontAt(screen, c.to == 1 ? 162 : 222, 300)) << c.x << "," << c.y;
        EXPECT_TRUE(largeFontAt(screen, c.to == 1 ? 222 : 162, 300)) << c.x << "," << c.y;
    }
}

// Held down, the choice follows the pointer from pass to pass.
TEST_F(MenuSettings, SweepingTheDigitsFollowsThePointer) {
    const int sweep[][3] = {{165, 310, 1}, {200, 310, 1}, {225, 310, 2}, {165, 310, 1}};
    for (const auto& p : sweep) {
        passWith(p[0], p[1], kLeftButton);
        EXPECT_EQ(m.nbplay, p[2]) << p[0];
    }
}

// Level icons are strict boxes; the "X" moves under the chosen one in the
// same pass.
TEST_F(MenuSettings, LevelIconBoxes) {
    struct Case {
        int x, y;
        int chosen;  // index of the level chosen after the click, or -1 for no change
    };
    const Case cases[] = {{478, 321, 0},  {540, 383, 0},  {543, 330, 1},  {605, 383, 1},
                          {608, 321, 2},  {670, 383, 2},  {477, 330, -1}, {541, 330, -1},
                          {542, 330, -1}, {478, 320, -1}, {478, 384, -1}, {671, 330, -1}};
    const char* paths[] = {"lv/lv1", "", "lv/lv2"};
    for (const Case& c : cases) {
        m.nom = "lv/lv1";
        if (c.chosen == 0) {
            m.nom = "lv/lv2";
        }
        const std::string before = m.nom;
        passWith(c.x, c.y, kLeftButton);
        const std::string want = c.chosen < 0 ? before : paths[c.chosen];
        EXPECT_EQ(m.nom, want) << c.x << "," << c.y;
        if (c.chosen >= 0) {
            EXPECT_EQ(settings()->arena, c.chosen + 1) << "the settings keep the arena chosen";
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(markedAt(kMarkX[k]), want == paths[k]) << c.x << "," << c.y << " mark " << k;
        }
    }
}

// The menu opens on the arena the settings kept, marked under its icon; out
// of range, on the third. A click on another is kept in the settings file.
TEST_F(MenuSettings, OpensOnTheArenaLastChosenAndKeepsTheNextOne) {
    struct Case {
        int arena;
        const char* path;
        int marked;
    };
    for (const Case c : {Case{1, "lv/lv1", 0}, Case{2, "", 1}, Case{3, "lv/lv2", 2},
                         Case{0, "lv/lv2", 2}, Case{9, "lv/lv2", 2}}) {
        SCOPED_TRACE(c.arena);
        settings()->arena = c.arena;
        initMenu(&m);
        m.ident = kSettingsScreen;
        passWith(10, 10, 0);
        EXPECT_STREQ(m.nom, c.path);
        EXPECT_STREQ(arenaLevel(c.arena), c.path);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(markedAt(kMarkX[k]), k == c.marked) << "mark " << k;
        }
    }
    clickAt(kIconX[0] + 20, 340);
    EXPECT_EQ(settings()->arena, 1);
    const std::string path = settingsPath();
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    char bytes[4096];
    const std::string text(bytes, std::fread(bytes, 1, sizeof bytes, f));
    std::fclose(f);
    EXPECT_NE(text.find("\narena = 1\n"), std::string::npos) << text;
}

// The launch waits for the release and asks for the match on the chosen level
// and player count, drawing nothing more in that pass: the top screen takes
// over. Once it hands back, the settings show the same choices. Launching
// again asks for the same match.
TEST_F(MenuSettings, LaunchAsksForTheMatchAfterRelease) {
    clickAt(165, 310);  // one player
    clickAt(560, 350);  // the second icon: the empty path
    passWith(260, 480, kLeftButton);
    passWith(260, 480, kLeftButton);
    EXPECT_EQ(m.action, MenuAction::kNone);
    EXPECT_EQ(m.play, 1);

    EXPECT_TRUE(passWith(260, 480, 0));
    EXPECT_EQ(m.action, MenuAction::kPlay);
    EXPECT_STREQ(m.nom, "");
    EXPECT_EQ(m.nbplay, 1);
    EXPECT_EQ(m.play, 0);

    m.action = MenuAction::kNone;  // as the top screen takes it
    EXPECT_TRUE(passWith(260, 480, 0));
    EXPECT_EQ(m.action, MenuAction::kNone);
    EXPECT_EQ(m.ident, kSettingsScreen);
    EXPECT_TRUE(smallFontAt(screen, 162, 300));
    EXPECT_TRUE(markedAt(567));

    clickAt(260, 480);
    EXPECT_EQ(m.action, MenuAction::kPlay);
    EXPECT_STREQ(m.nom, "");
    EXPECT_EQ(m.nbplay, 1);
}

// The online row's words: "heberger", "rejoindre" and "regarder" side by
// side, "serveur" on the line below. A press asks once for what its word
// starts; a press between words asks for nothing.
TEST_F(MenuSettings, TheOnlineWordsAskForTheirScreens) {
    struct Case {
        int x, y;
        MenuAction action;
    };
    const Case cases[] = {
        {340, 542, MenuAction::kHost},  {520, 542, MenuAction::kJoin},
        {680, 542, MenuAction::kWatch}, {340, 577, MenuAction::kServer},
        {610, 542, MenuAction::kNone},  {680, 577, MenuAction::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        passWith(10, 10, 0);
        EXPECT_TRUE(passWith(c.x, c.y, kLeftButton));
        EXPECT_EQ(m.action, c.action);
        m.action = MenuAction::kNone;  // as the top screen takes it
        EXPECT_TRUE(passWith(c.x, c.y, kLeftButton));
        EXPECT_EQ(m.action, MenuAction::kNone) << "a held press asks again";
        passWith(c.x, c.y, 0);
    }
    EXPECT_TRUE(largeFontAt(screen, 625, 530));  // "regarder"
    EXPECT_TRUE(largeFontAt(screen, 300, 565));  // "serveur"
}

// --- the whole menu, on the virtual clock -------------------------------

using MenuRun = MenuTest;

// The mouse for each pass of a run, by pass index. The virtual clock's hook
// runs once after each pass that goes on, when the menu sleeps, so once the
// menu returns passIndex is the index of the pass that ended it.
struct Frame {
    int x, y;
    Uint8 buttons;
    bool close;
};
std::vector<Frame> script;
int passIndex = 0;
Millis firstSleep = 0, lastSleep = 0;

void nextPass(Millis now) {
    if (passIndex == 0) {
        firstSleep = now;
    }
    lastSleep = now;
    ++passIndex;
    const Frame f = script[std::min<std::size_t>(passIndex, script.size() - 1)];
    scriptMouse(f.x, f.y, f.buttons);
    if (f.close) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

int runMenu(const MenuSheets& s, std::vector<Frame> frames) {
    script = std::move(frames);
    passIndex = 0;
    scriptMouse(script[0].x, script[0].y, script[0].buttons);
    clockUseVirtual(nextPass);
    return menu(s.match.screen, s.match.sprite_playeur, s.match.sprite_item, s.match.sprite_fond,
                s.match.sprite_objet, s.match.sprite_hud, s.match.sprite_typo, s.crt, s.sprite_btn,
                s.sprite_fondm, s.sprite_typo2, s.sprite_info);
}

std::vector<Frame> repeat(Frame f, int n) {
    return std::vector<Frame>(n, f);
}

std::vector<Frame> operator+(std::vector<Frame> a, const std::vector<Frame>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The quit button acts only once the mouse button is up. There are no sound
// files where the tests run: the menu says so, a line for the effects and one
// for the music, and runs regardless.
TEST_F(MenuRun, QuitsAfterTheQuitButtonIsReleased) {
    testing::internal::CaptureStdout();
    const int result = runMenu(sheets, repeat({400, 416, 0, false}, 3) +
                                           repeat({400, 416, kLeftButton, false}, 10) +
                                           repeat({400, 416, 0, false}, 1));
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(passIndex, 13);  // the first pass with the mouse button up
    EXPECT_EQ(out.rfind("Effet introuvable: ", 0), 0u) << out;
    const std::size_t second = out.find('\n') + 1;
    EXPECT_EQ(out.find("Musique introuvable: ", second), second) << out;
    EXPECT_EQ(out.find('\n', second), out.size() - 1) << out;
}

TEST_F(MenuRun, CloseWhileHeldEndsAtOnce) {
    testing::internal::CaptureStdout();
    const int result = runMenu(sheets, repeat({630, 318, kLeftButton, false}, 4) +
                                           repeat({630, 318, kLeftButton, true}, 1) +
                                           repeat({630, 318, kLeftButton, false}, 100));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(passIndex, 4);  // the pass that takes the close request
    EXPECT_TRUE(quitRequested());
}

// The menu sleeps between passes, about 60 of them a second.
TEST_F(MenuRun, PacesItsPasses) {
    testing::internal::CaptureStdout();
    runMenu(sheets, repeat({10, 10, 0, false}, 300) + repeat({10, 10, 0, true}, 1));
    testing::internal::GetCapturedStdout();
    const double perSecond = 1000.0 * (passIndex - 1) / double(lastSleep - firstSleep);
    EXPECT_EQ(passIndex, 300);
    EXPECT_GE(perSecond, 55.0);
    EXPECT_LE(perSecond, 65.0);
}

// The launch starts a real match in the same loop; closing the window during
// it ends the program at that pass, with the match kept as the last one.
TEST_F(MenuRun, CloseDuringAMatchEndsTheProgram) {
    namespace fs = std::filesystem;
    const fs::path state =
        fs::temp_directory_path() / ("brevalis-menu-" + std::to_string(getpid()));
    fs::remove_all(state);
    const char* kept = getenv("XDG_STATE_HOME");
    const std::string saved = kept != nullptr ? kept : "";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    const long ticksBefore = matchTicksRun();
    testing::internal::CaptureStdout();
    const int result = runMenu(
        sheets, repeat({400, 220, kLeftButton, false}, 2) + repeat({400, 220, 0, false}, 2) +
                    repeat({260, 480, kLeftButton, false}, 2) + repeat({260, 480, 0, false}, 60) +
                    repeat({260, 480, 0, true}, 1) + repeat({260, 480, 0, false}, 100));
    testing::internal::GetCapturedStdout();
    kept != nullptr ? setenv("XDG_STATE_HOME", saved.c_str(), 1) : unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(passIndex, 66);  // the pass that takes the close request
    EXPECT_TRUE(quitRequested());
    EXPECT_GT(matchTicksRun() - ticksBefore, 30);
    EXPECT_TRUE(fs::exists(state / "brevalis/last-match.replay"));
    fs::remove_all(state);
}

// The browser's page shows the main screen before the other sheets and the
// sounds are in. Every button but "Quitter" waits for them behind
// "chargement...", drawing nothing from the missing sheets; once they are in,
// the screen the player chose shows.
TEST_F(MenuPass, AChoiceBeforeTheRestWaitsForIt) {
    static TopScreen top;  // off the stack: it holds whole matches
    MenuSheets first{};
    first.match.screen = screen;
    first.sprite_btn = sheets.sprite_btn;
    first.sprite_fondm = sheets.sprite_fondm;
    first.sprite_typo2 = sheets.sprite_typo2;
    startTopScreenWaiting(&top, &first);
    scriptMouse(10, 10, 0);
    ASSERT_TRUE(topPass(&top));
    EXPECT_EQ(buttonFace(kPlay.x, kPlay.y), bandColour(kPlay.band));
    EXPECT_FALSE(audioOpen());  // the sound opens with the sounds

    for (Button b : {kPlay, kInfo, kOptions}) {
        initMenu(&top.menu);
        scriptMouse(b.x + 20, b.y + 20, kLeftButton);
        ASSERT_TRUE(topPass(&top));
        for (int pass = 0; pass < 3; ++pass) {
            scriptMouse(10, 10, 0);
            ASSERT_TRUE(topPass(&top)) << b.x << "," << b.y;
            EXPECT_TRUE(smallFontAt(screen, kWaitingWordX, kWaitingWordY));
            EXPECT_EQ(buttonFace(kPlay.x, kPlay.y), kMenuBackground);
        }
    }

    initMenu(&top.menu);
    scriptMouse(kPlay.x + 20, kPlay.y + 20, kLeftButton);
    ASSERT_TRUE(topPass(&top));
    scriptMouse(10, 10, 0);
    ASSERT_TRUE(topPass(&top));
    testing::internal::CaptureStdout();  // the fake sheets' game has no sound files
    topDataArrived(&top, &sheets);
    ASSERT_TRUE(topPass(&top));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(smallFontAt(screen, kWaitingWordX, kWaitingWordY));
    EXPECT_EQ(top.menu.ident, kSettingsScreen);
    EXPECT_EQ(pixelAt(screen, 477, 320), iconColour(0));  // the first level's icon

    // "Quitter" needs nothing more: it quits at once.
    startTopScreenWaiting(&top, &first);
    scriptMouse(kQuitButton.x + 20, kQuitButton.y + 20, kLeftButton);
    topPass(&top);
    scriptMouse(10, 10, 0);
    EXPECT_FALSE(topPass(&top));
}

}  // namespace
