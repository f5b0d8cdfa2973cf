// From devices to the tick's input: held buttons, taps shorter than a tick,
// the pause and resume keys, Escape, and the one event loop's handling of a
// window-close request.

#include "input/match_input.h"

#include <cctype>
#include <utility>

#include "interlude_support.h"
#include "platform/events.h"
#include "platform/quit.h"

namespace {

MatchInput classic() {
    MatchInput in;
    startMatchInput(&in, Layout::kClassic);
    return in;
}

void take(MatchInput* in, const SDL_Event& e) {
    takeMatchEvent(in, &e);
}

TEST(MatchInput, KeysHoldTheirButtonFromPressToRelease) {
    const std::pair<SDLKey, Button> keys[] = {{SDLK_UP, kButtonUp},     {SDLK_DOWN, kButtonDown},
                                              {SDLK_LEFT, kButtonLeft}, {SDLK_RIGHT, kButtonRight},
                                              {SDLK_q, kButtonStrike},  {SDLK_w, kButtonThrow}};
    for (const auto& [sym, button] : keys) {
        MatchInput in = classic();
        take(&in, keyEvent(SDL_KEYDOWN, sym));
        for (int tick = 0; tick < 3; ++tick) {  // held through several ticks
            const TickInput t = nextTickInput(&in);
            EXPECT_EQ(t.buttons[1], button) << sym;
            EXPECT_EQ(t.buttons[0], 0) << sym;
        }
        take(&in, keyEvent(SDL_KEYUP, sym));
        EXPECT_EQ(nextTickInput(&in).buttons[1], 0) << sym;
    }
}

TEST(MatchInput, ATapWithinOneTickCountsForThatTickOnly) {
    MatchInput in = classic();
    take(&in, buttonEvent(SDL_JOYBUTTONDOWN, 1));  // the gamepad's strike, player 0
    take(&in, buttonEvent(SDL_JOYBUTTONUP, 1));
    take(&in, keyEvent(SDL_KEYDOWN, SDLK_w));
    take(&in, keyEvent(SDL_KEYUP, SDLK_w));
    const TickInput first = nextTickInput(&in);
    EXPECT_EQ(first.buttons[0], kButtonStrike);
    EXPECT_EQ(first.buttons[1], kButtonThrow);
    const TickInput second = nextTickInput(&in);
    EXPECT_EQ(second.buttons[0], 0);
    EXPECT_EQ(second.buttons[1], 0);
}

// Up and left on the keyboard as a script: U, L and Q press up, left and
// strike, u, l and q release them, | is a tick. How many ticks carried up and
// how many carried left.
std::pair<int, int> upAndLeftTicks(const char* script) {
    MatchInput in = classic();
    std::pair<int, int> ticks{0, 0};
    for (const char* c = script; *c != '\0'; ++c) {
        if (*c == '|') {
            const std::uint8_t held = nextTickInput(&in).buttons[1];
            ticks.first += (held & kButtonUp) != 0 ? 1 : 0;
            ticks.second += (held & kButtonLeft) != 0 ? 1 : 0;
            continue;
        }
        const SDLKey sym = std::tolower(*c) == 'u'   ? SDLK_UP
                           : std::tolower(*c) == 'l' ? SDLK_LEFT
                                                     : SDLK_q;
        take(&in, keyEvent(std::isupper(*c) != 0 ? SDL_KEYDOWN : SDL_KEYUP, sym));
    }
    return ticks;
}

// A diagonal walk ends where it should whatever order two keys pressed or let
// go between the same two ticks send their events in: a key counts for the
// ticks it is held at, and a press between two ticks for the tick after.
TEST(MatchInput, KeysPressedOrReleasedTogetherMoveAlike) {
    const struct {
        const char* script;
        std::pair<int, int> want;  // ticks carrying up, ticks carrying left
    } cases[] = {
        // Held three ticks, let go together, in each order, with or
        // without a strike between the two events.
        {"UL|||ul||", {3, 3}},
        {"UL|||lu||", {3, 3}},
        {"LU|||ul||", {3, 3}},
        {"LU|||lu||", {3, 3}},
        {"|UL|||uQl||", {3, 3}},
        {"|LQU|||qlu||", {3, 3}},
        // Left pressed a tick later and let go with up.
        {"U|L||lu|", {3, 2}},
        {"U|L||ul|", {3, 2}},
        // Taps shorter than a tick, together or each across one tick: once each.
        {"ULul|||", {1, 1}},
        {"ULlu|||", {1, 1}},
        {"LUQulq|", {1, 1}},
        {"U|uL|l|", {1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(upAndLeftTicks(c.script), c.want) << c.script;
    }
}

// Every press of p pauses, even with p held (the pause ends on the space
// bar, so a held p must not block the next pause); the space bar resumes
// going down or up.
TEST(MatchInput, PauseAndResumeLastATickForEachOfTheirEvents) {
    MatchInput in = classic();
    const std::pair<SDL_Event, std::uint8_t> cases[] = {
        {keyEvent(SDL_KEYDOWN, SDLK_p), kButtonPause},
        {keyEvent(SDL_KEYDOWN, SDLK_p), kButtonPause},
        {keyEvent(SDL_KEYUP, SDLK_p), 0},
        {keyEvent(SDL_KEYDOWN, SDLK_SPACE), kButtonResume},
        {keyEvent(SDL_KEYUP, SDLK_SPACE), kButtonResume},
    };
    for (const auto& [event, want] : cases) {
        take(&in, event);
        EXPECT_EQ(nextTickInput(&in).buttons[1], want) << int(event.type);
        EXPECT_EQ(nextTickInput(&in).buttons[1], 0) << int(event.type);
    }
}

// Online, a tick that waits for the other side does not run: its input,
// handed back, still pauses at the next tick that does, and a tap as short
// still counts once.
TEST(MatchInput, ATickHandedBackCountsAtTheNext) {
    MatchInput in = classic();
    take(&in, keyEvent(SDL_KEYDOWN, SDLK_p));
    take(&in, keyEvent(SDL_KEYUP, SDLK_p));
    take(&in, keyEvent(SDL_KEYDOWN, SDLK_w));
    take(&in, keyEvent(SDL_KEYUP, SDLK_w));
    for (int stalled = 0; stalled < 3; ++stalled) {
        keepTickInput(&in, nextTickInput(&in));
    }
    EXPECT_EQ(nextTickInput(&in).buttons[1], kButtonPause | kButtonThrow);
    EXPECT_EQ(nextTickInput(&in).buttons[1], 0);
}

TEST(MatchInput, EscapeAsksToLeaveAndOtherEventsChangeNothing) {
    MatchInput in = classic();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    for (const SDL_Event& e :
         {motion, keyEvent(SDL_KEYDOWN, SDLK_a), keyEvent(SDL_KEYUP, SDLK_ESCAPE)}) {
        take(&in, e);
    }
    EXPECT_FALSE(in.leave);
    const TickInput t = nextTickInput(&in);
    EXPECT_EQ(t.buttons[0] | t.buttons[1], 0);
    take(&in, keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_TRUE(in.leave);
}

class EventLoop : public InterludeTest {};

void collect(const SDL_Event* event, void* context) {
    static_cast<std::vector<Uint8>*>(context)->push_back(event->type);
}

TEST_F(EventLoop, AWindowCloseRaisesTheQuitRequestAndEveryEventIsHandedOn) {
    std::vector<Uint8> seen;
    SDL_Event events[] = {keyEvent(SDL_KEYDOWN, SDLK_LEFT), quitEvent(),
                          keyEvent(SDL_KEYUP, SDLK_LEFT)};
    for (SDL_Event& e : events) {
        SDL_PushEvent(&e);
    }
    takeEvents(collect, &seen);
    EXPECT_TRUE(quitRequested());
    EXPECT_EQ(seen, (std::vector<Uint8>{SDL_KEYDOWN, SDL_QUIT, SDL_KEYUP}));
    EXPECT_TRUE(queuedEvents().empty());
}

}  // namespace
