// Whole matches, headless, on the virtual clock: the pace of ticks, the match
// clock with its quizzes and end screen, Escape, the pause and closing the window.

#include "screens/game.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "draw/text.h"
#include "input/layout.h"
#include "input/match_input.h"
#include "interlude_support.h"
#include "platform/audio.h"
#include "platform/quit.h"
#include "platform/settings.h"
#include "screen_loops.h"

namespace {

constexpr Rgb kPlayer1{0, 0, 200};

// Reads a digit the fake large font left at (x, y), or -1.
int digitAt(SDL_Surface* screen, int x, int y) {
    const Rgb c = pixelAt(screen, x, y);
    for (int n = 0; n < 10; ++n) {
        if (glyphColour(n) == c) {
            return n;
        }
    }
    return -1;
}

// The match clock as the HUD shows it, in seconds.
int hudClock(SDL_Surface* screen) {
    const int minutes = digitAt(screen, 358, 12);
    const int tens = digitAt(screen, 412, 12);
    const int units = digitAt(screen, 427, 12);
    return minutes * 60 + (units >= 0 ? tens * 10 + units : tens);
}

// Where player 1's cell starts on the row of its feet, or -1.
int player1Left(SDL_Surface* screen, int y) {
    for (int x = 0; x < 800; ++x) {
        if (pixelAt(screen, x, y) == kPlayer1) {
            return x;
        }
    }
    return -1;
}

class GameTest : public InterludeTest {
   protected:
    void SetUp() override {
        InterludeTest::SetUp();
        fond = makeSurface(800, 600, 0, 64, 0);
        playeur = makeSurface(640, 512, 200, 0, 0);
        paint(playeur, 320, 0, 320, 512, 0, 0, 200);
        item = makeSurface(384, 64, 248, 248, 0);
        objet = makeSurface(320, 128, 120, 120, 120);
        typo = makeFontSheet(kLargeCell);
        // The quiz reads lv/question from the working directory.
        dir =
            std::filesystem::temp_directory_path() / ("brevalis-game-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "lv");
        std::ofstream q(dir / "lv/question", std::ios::binary);
        for (int k = 0; k < 4; ++k) {
            q << "combien font deux et deux        1quatre cinq  \n";
        }
        q.close();
        oldDir = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        shown = this;
    }
    void TearDown() override {
        std::filesystem::current_path(oldDir);
        std::filesystem::remove_all(dir);
        for (SDL_Surface* s : {fond, playeur, item, objet, typo}) {
            SDL_FreeSurface(s);
        }
        shown = nullptr;
        InterludeTest::TearDown();
    }
    int play(const char* level, int nbplay) {
        return game(screen, playeur, item, fond, objet, hud, typo, 0, level, nbplay, controls);
    }

   public:
    bool panelShown() const { return pixelAt(screen, 300, 380) == hudColour(kInterlude); }
    SDL_Surface* screenShown() const { return screen; }
    static GameTest* shown;

   protected:
    SDL_Surface *fond = nullptr, *playeur = nullptr, *item = nullptr, *objet = nullptr,
                *typo = nullptr;
    std::filesystem::path dir, oldDir;
    ControlLayout controls = ControlLayout::kAuto;  // as the options screen left them
};
GameTest* GameTest::shown = nullptr;

// Start times of every interlude panel seen during a match.
std::vector<Millis> panels;
bool panelUp = false;
void watchPanels(Millis elapsed) {
    const bool up = GameTest::shown->panelShown();
    if (up && !panelUp) {
        panels.push_back(elapsed);
    }
    panelUp = up;
}

// What the match asked to hear, and when (ms after the script started).
struct Heard {
    Effect effect;
    Millis at;
    bool operator==(const Heard&) const = default;
};
std::vector<Heard> heard;
void listen(Effect e) {
    heard.push_back(Heard{e, scriptElapsed()});
}

TEST_F(GameTest, FiveMinutesWithFourQuizzesThenTheEndScreen) {
    panels.clear();
    panelUp = false;
    heard.clear();
    audioListen(listen);
    playScript({}, watchPanels);
    EXPECT_EQ(play("", 2), 0);
    audioListen(nullptr);
    // Nobody answers, so each quiz runs its 10 s countdown and 2 s reveal,
    // which the match clock does not count. The first tick runs at once, so
    // the tick that ends a second runs a tick before it is over.
    constexpr Millis kTick = 17;
    ASSERT_EQ(panels.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        const Millis due = 60000 * (k + 1) + 12000 * k;
        EXPECT_GE(panels[k], due - kTick) << "interlude " << k;
        EXPECT_LE(panels[k], due + 100) << "interlude " << k;
    }
    EXPECT_GE(scriptElapsed(), 5 * 60000 + 4 * 12000 + 4000 - kTick);
    EXPECT_LE(scriptElapsed(), 5 * 60000 + 4 * 12000 + 4100);
    // Nobody scored: the end screen announces a tie.
    expectText(screen, "egalie des deux joueur", 252, 256, kSmallCell, hudColour(kInterlude));
    expectText(screen, "avec 0 point", 270, 287, kSmallCell, hudColour(kInterlude));

    // Each quiz chimes as it opens, ticks through its last three seconds and
    // buzzes at the reveal, nobody having answered. Every second wrong answer
    // costs player 0 its last health: it dies on the first tick after the
    // reveal. The end screen's fanfare closes the match. Nobody fought, so
    // nothing else was heard.
    std::vector<Heard> want;
    for (int k = 0; k < 4; ++k) {
        const Millis open = 60000 * (k + 1) + 12000 * k;
        want.push_back(Heard{Effect::kQuizOpen, open});
        for (const Millis tick : {7000, 8000, 9000}) {
            want.push_back(Heard{Effect::kQuizTick, open + tick});
        }
        want.push_back(Heard{Effect::kWrong, open + 10000});
        if (k % 2 == 1) {
            want.push_back(Heard{Effect::kDeath, open + 12000});
        }
    }
    want.push_back(Heard{Effect::kFanfare, 5 * 60000 + 4 * 12000});
    std::string got;
    for (const Heard& h : heard) {
        got += std::to_string(static_cast<int>(h.effect)) + "@" + std::to_string(h.at) + " ";
    }
    ASSERT_EQ(heard.size(), want.size()) << got;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(heard[i].effect, want[i].effect) << "sound " << i;
        EXPECT_GE(heard[i].at, want[i].at - kTick) << "sound " << i;  // within a tick
        EXPECT_LE(heard[i].at, want[i].at + kTick) << "sound " << i;
    }
}

// A strike is asked for on the tick that swings it, within a tick of the key.
TEST_F(GameTest, AStrikeIsHeardOnItsTick) {
    heard.clear();
    audioListen(listen);
    playScript(
        {{1000, keyEvent(SDL_KEYDOWN, SDLK_RCTRL)}, {1300, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)}});
    play("", 2);
    audioListen(nullptr);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0].effect, Effect::kStrike);
    EXPECT_GE(heard[0].at, 1000);
    EXPECT_LE(heard[0].at, 1000 + 17);
}

TEST_F(GameTest, TicksRunAtSixtyASecond) {
    // Player 1 walks left for exactly two seconds from its corner: 120 ticks of 4 pixels.
    playScript({{1000, keyEvent(SDL_KEYDOWN, SDLK_LEFT)},
                {3000, keyEvent(SDL_KEYUP, SDLK_LEFT)},
                {4000, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)}});
    play("", 2);
    EXPECT_NEAR(player1Left(screen, 473 + 100), 705 - 4 * 120, 4);
    EXPECT_EQ(hudClock(screen), 4);
}

// Holds the game up once, a second in, for stallLength ms (as dragging its
// window would), then counts the ticks it runs before it next sleeps.
Millis stallLength = 0;
int stallFrom = -1;
int ticksAfterStall = -1;
bool inStall = false;
void stallOnce(Millis elapsed) {
    if (elapsed < 1000 || inStall || ticksAfterStall >= 0) {
        return;
    }
    SDL_Surface* screen = GameTest::shown->screenShown();
    if (stallFrom < 0) {
        stallFrom = player1Left(screen, 473 + 100);
        inStall = true;
        clockSleep(stallLength);
        inStall = false;
        return;
    }
    ticksAfterStall = (stallFrom - player1Left(screen, 473 + 100)) / 4;
}

TEST_F(GameTest, OnlyAShortStallIsCaughtUp) {
    struct Case {
        Millis stall;
        int ticks;  // run back to back once the game goes on
        int clock;  // seconds of play 5.5 s after the start
    };
    const Case cases[] = {
        {40, 3, 5},  // the tick that was due and the two missed meanwhile
        // Too long for ticks: play goes on with no burst, and the clock,
        // which counts the ticks played, loses what the stall took.
        {500, 1, 5},
        {3000, 1, 2},
    };
    for (const Case& c : cases) {
        stallLength = c.stall;
        stallFrom = -1;
        ticksAfterStall = -1;
        playScript(
            {{500, keyEvent(SDL_KEYDOWN, SDLK_LEFT)}, {5500, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)}},
            stallOnce);
        play("", 2);
        EXPECT_EQ(ticksAfterStall, c.ticks) << "stall of " << c.stall << " ms";
        EXPECT_EQ(hudClock(screen), c.clock) << "stall of " << c.stall << " ms";
    }
}

TEST_F(GameTest, EscapeInTheThirdMinuteLeavesAtOnce) {
    panels.clear();
    panelUp = false;
    const Millis escapeAt = 2 * 60000 + 2 * 12000 + 30000;
    playScript({{escapeAt, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)}}, watchPanels);
    play("", 2);
    EXPECT_LE(scriptElapsed(), escapeAt + 20);
    EXPECT_EQ(panels.size(), 2u);  // the two quizzes, no end screen
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(hudClock(screen), 2 * 60 + 30);
    EXPECT_FALSE(quitRequested());
}

// Escape leaves from play only: the quiz, the pause and the end screen let
// it pass, as they always have.
TEST_F(GameTest, EscapeInAnInterludeDoesNothing) {
    struct Case {
        const char* where;
        std::vector<Scripted> script;
        Millis leftAt;
    };
    const Case cases[] = {
        {"quiz",
         {{62000, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)}, {80000, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)}},
         80000},
        {"pause",
         {{5000, keyEvent(SDL_KEYDOWN, SDLK_p)},
          {6000, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)},
          {7000, keyEvent(SDL_KEYDOWN, SDLK_SPACE)},
          {9000, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)}},
         9000},
    };
    for (const Case& c : cases) {
        playScript(c.script);
        play("", 2);
        EXPECT_GE(scriptElapsed(), c.leftAt) << c.where;
        EXPECT_LE(scriptElapsed(), c.leftAt + 20) << c.where;
        drainEvents();
    }
}

TEST_F(GameTest, PausedTimeIsNotCounted) {
    playScript({{20500, keyEvent(SDL_KEYDOWN, SDLK_p)},
                {50500, keyEvent(SDL_KEYDOWN, SDLK_SPACE)},
                {55500, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)}});
    play("", 2);
    EXPECT_EQ(hudClock(screen), 25);
}

TEST_F(GameTest, KeysLetGoDuringThePauseDoNotKeepAFighterWalking) {
    // Left is held when the pause begins and let go during it; SDL's key
    // state (empty here) says no key is down afterwards.
    playScript({{500, keyEvent(SDL_KEYDOWN, SDLK_LEFT)},
                {1000, keyEvent(SDL_KEYDOWN, SDLK_p)},
                {1500, keyEvent(SDL_KEYUP, SDLK_LEFT)},
                {2000, keyEvent(SDL_KEYDOWN, SDLK_SPACE)},
                {4000, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)}});
    play("", 2);
    EXPECT_NEAR(player1Left(screen, 473 + 100), 705 - 4 * 30, 4);
}

TEST_F(GameTest, ClosingTheWindowEndsTheProgramFromAnywhere) {
    struct Case {
        const char* where;
        std::vector<Scripted> script;
    };
    const Case cases[] = {
        {"match", {{3000, quitEvent()}}},
        {"pause", {{1000, keyEvent(SDL_KEYDOWN, SDLK_p)}, {3000, quitEvent()}}},
        {"quiz", {{63000, quitEvent()}}},
    };
    for (const Case& c : cases) {
        clearQuitRequest();
        Millis due = c.script.back().at;
        playScript(c.script);
        play("", 2);
        EXPECT_TRUE(quitRequested()) << c.where;
        EXPECT_LE(scriptElapsed(), due + 20) << c.where;
    }
}

// Where player 0's cell starts from the top in column x, or -1.
int player0Top(SDL_Surface* screen, int x) {
    for (int y = 0; y < 600; ++y) {
        if (pixelAt(screen, x, y) == Rgb{200, 0, 0}) {
            return y;
        }
    }
    return -1;
}

int tokenRunTop = -1;
void watchTokenRun(Millis elapsed) {
    if (elapsed == 500) {
        tokenRunTop = player0Top(GameTest::shown->screenShown(), 40);
    }
}

TEST_F(GameTest, AloneAgainstTheComputerItRunsForTheTokenAndScores) {
    const char level[] = "99 38";
    const char* path = writeTempFile("token-level", level, 5);
    tokenRunTop = -1;
    playScript({{30500, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)}}, watchTokenRun);
    play(path, 1);
    // Half a second in, it has walked down from its corner at y 41 ...
    EXPECT_GT(tokenRunTop, 41 + 4 * 20);
    // ... and it has held the token for most of the thirty seconds: its score
    // is a two-digit number from the twenties.
    const int tens = digitAt(screen, 21, 12);
    const int units = digitAt(screen, 36, 12);
    EXPECT_EQ(tens, 2);
    EXPECT_GE(units, 0);
    EXPECT_EQ(digitAt(screen, 740, 12), 0);  // the idle human did not score
}

TEST_F(GameTest, OneMatchAfterAnotherStartsAfresh) {
    playScript({{2000, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)}});
    play("", 2);
    EXPECT_EQ(hudClock(screen), 2);
    playScript({{1000, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)}});
    play("", 2);
    EXPECT_EQ(hudClock(screen), 1);
}

// ---- two players on one keyboard ----

constexpr Rgb kPlayer0{200, 0, 0};
constexpr Rgb kStrike0{248, 128, 0};
constexpr Rgb kStrike1{0, 128, 248};

// The top-left corner of the first pixel of colour c, or (-1, -1).
struct Spot {
    int x = -1, y = -1;
};
Spot find(SDL_Surface* s, Rgb c) {
    Spot found;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            if (pixelAt(s, x, y) == c && (found.x < 0 || x < found.x)) {
                found.x = x;
                found.y = found.y < 0 ? y : found.y;
            }
        }
    }
    return found;
}

class SharedKeyboard : public GameTest {
   protected:
    void SetUp() override {
        GameTest::SetUp();
        // Each fighter's strike pose in its own colour.
        paint(playeur, 256, 0, 64, 512, 248, 128, 0);
        paint(playeur, 576, 0, 64, 512, 0, 128, 248);
        controls = ControlLayout::kAuto;  // and no gamepad: the shared keyboard
    }
};

TEST_F(SharedKeyboard, BothWalkAndStrikeAtOnceAndEveryKeyIsReadAgainAfterEachInterlude) {
    const std::vector<Scripted> script = {
        // Player 0 walks right on f while player 1 walks left on the arrow ...
        {500, keyEvent(SDL_KEYDOWN, SDLK_f)},
        {500, keyEvent(SDL_KEYDOWN, SDLK_LEFT)},
        // ... and both strike together, each with their own Ctrl.
        {1000, keyEvent(SDL_KEYDOWN, SDLK_LCTRL)},
        {1000, keyEvent(SDL_KEYDOWN, SDLK_RCTRL)},
        {1300, keyEvent(SDL_KEYUP, SDLK_LCTRL)},
        {1300, keyEvent(SDL_KEYUP, SDLK_RCTRL)},
        {1300, keyEvent(SDL_KEYUP, SDLK_f)},
        {1300, keyEvent(SDL_KEYUP, SDLK_LEFT)},
        // Player 0 walks down, player 1 up; player 0 lets go during a pause.
        {2000, keyEvent(SDL_KEYDOWN, SDLK_d)},
        {2000, keyEvent(SDL_KEYDOWN, SDLK_UP)},
        {2200, keyEvent(SDL_KEYDOWN, SDLK_p)},
        {2250, keyEvent(SDL_KEYUP, SDLK_p)},
        {2500, keyEvent(SDL_KEYUP, SDLK_d)},
        {3000, keyEvent(SDL_KEYDOWN, SDLK_SPACE)},
        {3050, keyEvent(SDL_KEYUP, SDLK_SPACE)},
        {3600, keyEvent(SDL_KEYUP, SDLK_UP)},
        // Into the first quiz (a minute of play: 60.8 s with the pause) walking
        // right and left; player 0 lets go during the question, and each answers
        // with a strike or throw key.
        {60300, keyEvent(SDL_KEYDOWN, SDLK_f)},
        {60300, keyEvent(SDL_KEYDOWN, SDLK_LEFT)},
        {61000, keyEvent(SDL_KEYUP, SDLK_f)},
        {61500, keyEvent(SDL_KEYDOWN, SDLK_LCTRL)},   // answer 1, the right one
        {61600, keyEvent(SDL_KEYDOWN, SDLK_RSHIFT)},  // answer 2
        {62000, keyEvent(SDL_KEYUP, SDLK_LCTRL)},
        {62000, keyEvent(SDL_KEYUP, SDLK_RSHIFT)},
        {65000, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)},
    };
    snapshotAt(screen, {400, 1000, 1034, 3100, 3500, 63800, 64300});
    playScript(script);
    play("", 2);

    const Spot start0 = find(snapshot(0), kPlayer0);
    const Spot start1 = find(snapshot(0), kPlayer1);
    ASSERT_GE(start0.x, 0);
    ASSERT_GE(start1.x, 0);
    // Half a second of walking at once: 30 ticks of 4 pixels each way.
    const Spot walked0 = find(snapshot(1), kPlayer0);
    const Spot walked1 = find(snapshot(1), kPlayer1);
    EXPECT_NEAR(walked0.x - start0.x, 120, 8);
    EXPECT_NEAR(start1.x - walked1.x, 120, 8);
    EXPECT_EQ(walked0.y, start0.y);
    EXPECT_EQ(walked1.y, start1.y);
    // Both strike poses on screen together.
    EXPECT_GE(find(snapshot(2), kStrike0).x, 0);
    EXPECT_GE(find(snapshot(2), kStrike1).x, 0);

    // After the pause player 0 stands, player 1 walks on up.
    const Spot paused0 = find(snapshot(3), kPlayer0);
    const Spot later0 = find(snapshot(4), kPlayer0);
    EXPECT_GT(paused0.y, start0.y);
    EXPECT_EQ(later0.y, paused0.y);
    EXPECT_NEAR(find(snapshot(3), kPlayer1).y - find(snapshot(4), kPlayer1).y, 4 * 24, 8);

    // After the quiz likewise: player 0 let f go during it and stands, player 1
    // still holds the arrow and walks on.
    const Spot quiz0 = find(snapshot(5), kPlayer0);
    EXPECT_EQ(find(snapshot(6), kPlayer0).x, quiz0.x);
    EXPECT_NEAR(find(snapshot(5), kPlayer1).x - find(snapshot(6), kPlayer1).x, 4 * 30, 8);
    // Player 0 answered right (40 points), player 1 wrong.
    EXPECT_EQ(digitAt(screen, 21, 12), 4);
    EXPECT_EQ(digitAt(screen, 36, 12), 0);
    EXPECT_EQ(digitAt(screen, 740, 12), 0);
}

SDL_Event padEvent(Uint8 type, Uint8 which, Uint8 index, int value) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_JOYHATMOTION) {
        e.jhat = SDL_JoyHatEvent{type, which, index, static_cast<Uint8>(value)};
    } else {
        e.jaxis = SDL_JoyAxisEvent{type, which, index, static_cast<Sint16>(value)};
    }
    return e;
}

// Alone against the computer the first gamepad is the human's: its stick and
// its hat walk player 1, and the computer keeps player 0.
TEST_F(GameTest, AloneTheFirstGamepadDrivesTheHuman) {
    const std::vector<Scripted> script = {
        {500, padEvent(SDL_JOYAXISMOTION, 0, 0, -30000)},   // stick left
        {1000, padEvent(SDL_JOYAXISMOTION, 0, 0, -10000)},  // resting in the hysteresis: held
        {1500, padEvent(SDL_JOYAXISMOTION, 0, 0, 0)},
        {2000, padEvent(SDL_JOYHATMOTION, 0, 0, SDL_HAT_UP)},
        {2500, padEvent(SDL_JOYHATMOTION, 0, 0, SDL_HAT_CENTERED)},
        {3000, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)},
    };
    snapshotAt(screen, {400, 1600, 2600});
    playScript(script);
    play("", 1);
    const Spot start = find(snapshot(0), kPlayer1);
    const Spot walked = find(snapshot(1), kPlayer1);
    const Spot climbed = find(snapshot(2), kPlayer1);
    EXPECT_NEAR(start.x - walked.x, 4 * 60, 8);  // a whole second to the left
    EXPECT_EQ(walked.y, start.y);
    EXPECT_NEAR(walked.y - climbed.y, 4 * 30, 8);  // half a second up
    EXPECT_EQ(climbed.x, walked.x);
}

// With the gamepad layout chosen on the options screen, a match without a
// gamepad leaves the keyboard to player 1: f does not walk player 0, q strikes
// for player 1.
TEST_F(SharedKeyboard, ChoosingTheGamepadLayoutGivesTheKeyboardBackToPlayer1) {
    controls = ControlLayout::kGamepad;
    const std::vector<Scripted> script = {
        {500, keyEvent(SDL_KEYDOWN, SDLK_f)},
        {1000, keyEvent(SDL_KEYUP, SDLK_f)},
        {1000, keyEvent(SDL_KEYDOWN, SDLK_q)},
        {1300, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE)},
    };
    snapshotAt(screen, {400, 1000, 1100});
    playScript(script);
    play("", 2);
    EXPECT_EQ(find(snapshot(1), kPlayer0).x, find(snapshot(0), kPlayer0).x);
    EXPECT_GE(find(snapshot(2), kStrike1).x, 0);
    EXPECT_LT(find(snapshot(2), kStrike0).x, 0);
}

}  // namespace
