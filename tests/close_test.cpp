// Closing the window ends the game from every screen. The whole program runs
// as main() runs it, headless on the virtual clock with the game's own data:
// a player's clicks and keys take it to one screen, the window is closed
// there, and the program must end within a few ticks with its closing line
// and status 0.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/run.h"
#include "interlude_support.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/quit.h"
#include "replay/replay.h"
#include "screens/game.h"
#include "screens/menu_state.h"
#include "sim/step.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTicksPerMinute = 60 * 60;
constexpr Millis kPrompt = 100;           // a close is acted on within a few ticks
constexpr Millis kGiveUp = 20 * 1000;     // still running this long after the close: it never ends
constexpr Millis kQuizMs = 10000 + 2000;  // the countdown, then the reveal
constexpr long kQuizTicksAll = kQuizTicks + kRevealTicks;

// What a player does, `at` ms after the program starts or, for the match's
// steps, after the match starts.
enum class Anchor { kProgram, kMatch };
enum class Act { kPress, kRelease, kKey, kClose };
struct Step {
    Anchor anchor;
    Millis at;
    Act act;
    int x, y;    // kPress: where the mouse presses
    SDLKey key;  // kKey
};

// A click on the menu button whose top-left corner is (x, y), in the middle
// of its 300 x 64 face; the mouse then moves off every button.
std::vector<Step> click(Millis at, int x, int y) {
    return {{Anchor::kProgram, at, Act::kPress, x + kButtonW / 2, y + kButtonH / 2, SDLK_UNKNOWN},
            {Anchor::kProgram, at + 50, Act::kRelease, 0, 0, SDLK_UNKNOWN}};
}

// The buttons, as the menu lays them out.
constexpr int kPlay[] = {256, 193};
constexpr int kInformation[] = {93, 286};
constexpr int kOption[] = {483, 286};
constexpr int kLaunch[] = {112, 448};

// Where the close must find the program, judged from what it shows and from
// the match on screen at that moment: in the menu, the main screen's frame or
// another one; in a match, its phase and how many ticks it has run.
struct Expected {
    bool inMatch;
    bool mainScreen;  // menu only: the frame is the main screen's
    long minTicks, maxTicks;
    Phase phase;
};

struct CloseCase {
    const char* screen;
    std::vector<Step> steps;  // the last one closes the window
    Expected where;
};

std::vector<Step> concat(std::vector<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Step closeAt(Anchor anchor, Millis at) {
    return {anchor, at, Act::kClose, 0, 0, SDLK_UNKNOWN};
}

// Two players on the default arena; nobody touches a control.
std::vector<Step> toMatch() {
    return concat({click(500, kPlay[0], kPlay[1]), click(1000, kLaunch[0], kLaunch[1])});
}

const Expected kMenuScreen{false, true, 0, 0, Phase::kPlay};
const Expected kOtherMenuScreen{false, false, 0, 0, Phase::kPlay};

std::vector<CloseCase> closeCases() {
    const long minute = kTicksPerMinute;
    return {
        {"menu", {closeAt(Anchor::kProgram, 1500)}, kMenuScreen},
        {"settings", concat({click(500, kPlay[0], kPlay[1]), {closeAt(Anchor::kProgram, 1500)}}),
         kOtherMenuScreen},
        {"information",
         concat({click(500, kInformation[0], kInformation[1]), {closeAt(Anchor::kProgram, 1500)}}),
         kOtherMenuScreen},
        {"options", concat({click(500, kOption[0], kOption[1]), {closeAt(Anchor::kProgram, 1500)}}),
         kOtherMenuScreen},
        {"match",
         concat({toMatch(), {closeAt(Anchor::kMatch, 3000)}}),
         {true, false, 170, 190, Phase::kPlay}},
        {"pause",
         concat({toMatch(),
                 {{Anchor::kMatch, 2000, Act::kKey, 0, 0, SDLK_p}, closeAt(Anchor::kMatch, 3000)}}),
         {true, false, 170, 190, Phase::kPause}},
        // The first quiz comes once a minute of play has run.
        {"quiz countdown",
         concat({toMatch(), {closeAt(Anchor::kMatch, 65000)}}),
         {true, false, minute + 290, minute + 310, Phase::kQuiz}},
        {"quiz reveal",
         concat({toMatch(), {closeAt(Anchor::kMatch, 71000)}}),
         {true, false, minute + 650, minute + 670, Phase::kReveal}},
        // Five minutes of play and four quizzes, then the end screen's four seconds.
        {"end screen",
         concat({toMatch(), {closeAt(Anchor::kMatch, 5 * 60000 + 4 * kQuizMs + 2000)}}),
         {true, false, 5 * minute + 4 * kQuizTicksAll + 110, 5 * minute + 4 * kQuizTicksAll + 130,
          Phase::kEnd}},
    };
}

// ---- the player and the observer, run from the virtual clock ----

struct StillRunning {};  // thrown from the clock when the program ignores a close

struct Watch {
    const CloseCase* c = nullptr;
    std::size_t next = 0;  // the next step due
    Millis programStart = 0;
    Millis matchStart = -1;
    Millis closedAt = -1;
    Millis endedAt = -1;  // when the program returned
    // What the close found.
    bool inMatch = false;
    std::uint32_t ticksAtClose = 0;
    Phase phaseAtClose = Phase::kPlay;
    std::uint64_t frameAtClose = 0;
    std::uint64_t mainScreenFrame = 0;
    // The mouse, as the menu reads it.
    int mouseX = 10, mouseY = 10;
    Uint8 buttons = 0;
};
Watch watch;

Uint8 playerMouse(int* x, int* y) {
    if (x != nullptr) {
        *x = watch.mouseX;
    }
    if (y != nullptr) {
        *y = watch.mouseY;
    }
    return watch.buttons;
}

// A digest of what the window shows.
std::uint64_t windowFrame() {
    SDL_Surface* video = SDL_GetVideoSurface();
    if (video == nullptr) {
        return 0;
    }
    SDL_LockSurface(video);
    std::uint64_t h = 1469598103934665603ULL;
    for (int y = 0; y < video->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(video->pixels) + y * video->pitch;
        for (int i = 0; i < video->w * video->format->BytesPerPixel; ++i) {
            h = (h ^ row[i]) * 1099511628211ULL;
        }
    }
    SDL_UnlockSurface(video);
    return h;
}

bool matchLive() {
    const Recording* r = matchRecording();
    return r->size > 0 && !r->finished;
}

void doStep(const Step& s, Millis now) {
    switch (s.act) {
        case Act::kPress:
            watch.mouseX = s.x;
            watch.mouseY = s.y;
            watch.buttons = SDL_BUTTON(SDL_BUTTON_LEFT);
            break;
        case Act::kRelease:
            watch.buttons = 0;
            watch.mouseX = 10;  // off every button, so the frame shows no hover image
            watch.mouseY = 10;
            break;
        case Act::kKey: {
            SDL_Event down = keyEvent(SDL_KEYDOWN, s.key);
            SDL_PushEvent(&down);
            break;
        }
        case Act::kClose: {
            watch.closedAt = now;
            watch.inMatch = matchLive();
            watch.ticksAtClose = matchRecording()->ticks;
            watch.phaseAtClose = matchOnScreen() != nullptr ? matchOnScreen()->phase : Phase::kOver;
            watch.frameAtClose = windowFrame();
            SDL_Event quit = quitEvent();
            SDL_PushEvent(&quit);
            break;
        }
    }
}

void onClock(Millis now) {
    if (matchLive()) {
        if (watch.matchStart < 0) {
            watch.matchStart = now;
        }
    }
    if (watch.mainScreenFrame == 0 && now - watch.programStart >= 400) {
        watch.mainScreenFrame = windowFrame();  // before any click
    }
    while (watch.next < watch.c->steps.size()) {
        const Step& s = watch.c->steps[watch.next];
        const Millis base = s.anchor == Anchor::kProgram ? watch.programStart : watch.matchStart;
        if ((s.anchor == Anchor::kMatch && watch.matchStart < 0) || now < base + s.at) {
            break;
        }
        doStep(s, now);
        ++watch.next;
    }
    if (watch.closedAt >= 0 && now - watch.closedAt > kGiveUp) {
        throw StillRunning{};
    }
}

// The close found the program where the case meant it to be.
void expectWhere(const Expected& where) {
    ASSERT_EQ(watch.inMatch, where.inMatch);
    if (where.inMatch) {
        EXPECT_GE(watch.ticksAtClose, where.minTicks);
        EXPECT_LE(watch.ticksAtClose, where.maxTicks);
        EXPECT_EQ(watch.phaseAtClose, where.phase);
    } else {
        ASSERT_NE(watch.mainScreenFrame, 0u);
        EXPECT_EQ(watch.frameAtClose == watch.mainScreenFrame, where.mainScreen);
    }
}

// Shuts the window the run opened, so the next run starts without one, as a
// fresh process does (setting a mode over another loses a little memory in
// SDL). SDL never frees the window's surface, not even when it shuts down:
// the leak checker is told it is SDL's.
void dropWindow() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object(SDL_GetVideoSurface());
#endif
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
}

// The game's own data and scratch places for whatever it writes.
class CloseEverywhere : public ::testing::Test {
   protected:
    void SetUp() override {
        ensureSdl();
        home = fs::current_path();
        scratch = fs::temp_directory_path() / ("brevalis-close-" + std::to_string(getpid()));
        fs::create_directories(scratch);
        for (const char* name : kPlaces) {
            const char* value = std::getenv(name);
            saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("BREVALIS_DATA_DIR", GAME_DIR, 1);
        // Default settings, no question file of one's own, and the last match kept apart.
        setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (scratch / "state").c_str(), 1);
        menuUseMouse(playerMouse);
    }
    void TearDown() override {
        menuUseMouse(nullptr);
        clockUseReal();
        closeAudio();
        drainEvents();
        clearQuitRequest();
        for (std::size_t i = 0; i < saved.size(); ++i) {
            if (saved[i]) {
                setenv(kPlaces[i], saved[i]->c_str(), 1);
            } else {
                unsetenv(kPlaces[i]);
            }
        }
        fs::current_path(home);
        fs::remove_all(scratch);
    }

    // Runs the program on one case; false when it did not end.
    bool runCase(const CloseCase& c, int* status, std::string* out) {
        drainEvents();
        clearQuitRequest();
        std::memset(matchRecording(), 0, sizeof(Recording));
        watch = Watch{};
        watch.c = &c;
        clockUseVirtual(onClock);
        watch.programStart = clockNow();
        char name[] = "brevalis";
        char* argv[] = {name, nullptr};
        testing::internal::CaptureStdout();
        bool ended = true;
        try {
            *status = runGame(1, argv);
            watch.endedAt = clockNow();
        } catch (const StillRunning&) {
            ended = false;
        }
        fflush(stdout);
        *out = testing::internal::GetCapturedStdout();
        clockUseReal();
        closeAudio();  // the menu opened it; the process would end here
        dropWindow();
        fs::current_path(home);
        return ended;
    }

    static constexpr const char* kPlaces[] = {"BREVALIS_DATA_DIR", "XDG_CONFIG_HOME",
                                              "XDG_DATA_HOME", "XDG_STATE_HOME"};
    std::vector<std::optional<std::string>> saved;
    fs::path home, scratch;
};

TEST_F(CloseEverywhere, EveryScreenEndsTheProgramAtOnce) {
    for (const CloseCase& c : closeCases()) {
        SCOPED_TRACE(c.screen);
        int status = -1;
        std::string out;
        const bool ended = runCase(c, &status, &out);
        if (watch.closedAt < 0) {
            ADD_FAILURE() << "the window was never closed";
            continue;
        }
        if (!ended) {
            ADD_FAILURE() << "still running " << kGiveUp << " ms after the close";
            continue;
        }
        const Millis after = watch.endedAt - watch.closedAt;

        expectWhere(c.where);
        EXPECT_EQ(status, 0);
        EXPECT_LE(after, kPrompt);
        const std::string last = "Le programme est termine\n";
        EXPECT_TRUE(out.size() >= last.size() && out.ends_with(last)) << out;
    }
}

}  // namespace
