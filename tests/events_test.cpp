/*
 * Feeds SDL events to a match and checks the control flags, requests and pause time that come out.
 * handleMatchEvent takes one event: it updates flags in the match, where 0 means held and 1
 * released, or returns a request to pause, leave or quit. Keys are kept in joueurclavHBGD, the hat
 * and the joystick and mouse buttons in joueurmanHBGD, both indexed by Control. The eventStep
 * tests put events in SDL's queue instead and check that the match ends, the quit flag rises or
 * the length of the pause is returned.
 */
#include "input/events.h"

#include "platform/quit.h"
#include "interlude_support.h"

namespace {

// Both flag arrays start at 1, all released, which the expectations on untouched flags rely on.
ma freshMatch() {
    ma m;
    initMatch(&m, 2);
    return m;
}

SDL_Event mouseMotion() {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    return e;
}

TEST(MatchInput, KeysPressOnKeyDownAndReleaseOnKeyUp) {
    const std::pair<SDLKey, Control> keys[] = {{SDLK_UP, kUp},     {SDLK_DOWN, kDown},
                                               {SDLK_LEFT, kLeft}, {SDLK_RIGHT, kRight},
                                               {SDLK_q, kAttack1}, {SDLK_w, kAttack2}};
    for (const auto& [sym, control] : keys) {
        ma m = freshMatch();
        SDL_Event down = keyEvent(SDL_KEYDOWN, sym);
        SDL_Event up = keyEvent(SDL_KEYUP, sym);
        handleMatchEvent(&m, &down);
        EXPECT_EQ(m.joueurclavHBGD[control], 0) << sym;
        handleMatchEvent(&m, &down);  // a repeated press does not flip it back
        EXPECT_EQ(m.joueurclavHBGD[control], 0) << sym;
        // A key may change just its own flag: the other five stay released, and the gamepad array
        // is untouched for all six.
        for (int c = 0; c < 6; ++c) {
            if (c != control) {
                EXPECT_EQ(m.joueurclavHBGD[c], 1) << sym << " touched flag " << c;
            }
            EXPECT_EQ(m.joueurmanHBGD[c], 1) << sym;
        }
        handleMatchEvent(&m, &up);
        EXPECT_EQ(m.joueurclavHBGD[control], 1) << sym;
        handleMatchEvent(&m, &up);
        EXPECT_EQ(m.joueurclavHBGD[control], 1) << sym;
    }
}

TEST(MatchInput, HatSetsAllFourDirectionsOrNone) {
    struct Case {
        Uint8 value;
        int up, down, left, right;
    };
    // The diagonals are sums of SDL's direction bits, up 1, right 2, down 4 and left 8: right-down
    // is 6 and must hold down and right together while up and left read released.
    const Case cases[] = {
        {SDL_HAT_CENTERED, 1, 1, 1, 1}, {SDL_HAT_UP, 0, 1, 1, 1},
        {SDL_HAT_RIGHT, 1, 1, 1, 0},    {SDL_HAT_RIGHTUP, 0, 1, 1, 0},
        {SDL_HAT_DOWN, 1, 0, 1, 1},     {SDL_HAT_RIGHTDOWN, 1, 0, 1, 0},
        {SDL_HAT_LEFT, 1, 1, 0, 1},     {SDL_HAT_LEFTUP, 0, 1, 0, 1},
        {SDL_HAT_LEFTDOWN, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        ma m = freshMatch();
        const SDL_Event button = buttonEvent(SDL_JOYBUTTONDOWN, 1);
        handleMatchEvent(&m, &button);
        SDL_Event e = hatEvent(0, 0, c.value);
        handleMatchEvent(&m, &e);
        EXPECT_EQ(m.joueurmanHBGD[kUp], c.up) << int(c.value);
        EXPECT_EQ(m.joueurmanHBGD[kDown], c.down) << int(c.value);
        EXPECT_EQ(m.joueurmanHBGD[kLeft], c.left) << int(c.value);
        EXPECT_EQ(m.joueurmanHBGD[kRight], c.right) << int(c.value);
        EXPECT_EQ(m.joueurmanHBGD[kAttack1], 0) << "a held button stays held";
    }
    // Values outside the table and other hats leave the directions alone.
    for (const SDL_Event& e : {hatEvent(0, 0, 5), hatEvent(0, 0, 7), hatEvent(0, 0, 10),
                               hatEvent(0, 0, 15), hatEvent(0, 1, SDL_HAT_CENTERED)}) {
        ma m = freshMatch();
        // Starting from up-right makes an ignored event visible. Read bit by bit, 5 would be up
        // plus down, which would release right and press down; instead up and right must stay 0
        // and down 1.
        SDL_Event first = hatEvent(0, 0, SDL_HAT_RIGHTUP);
        handleMatchEvent(&m, &first);
        handleMatchEvent(&m, &e);
        EXPECT_EQ(m.joueurmanHBGD[kUp], 0);
        EXPECT_EQ(m.joueurmanHBGD[kRight], 0);
        EXPECT_EQ(m.joueurmanHBGD[kDown], 1);
    }
}

TEST(MatchInput, ButtonsPressAndReleaseTheGamepadAttacks) {
    struct Case {
        SDL_Event event;
        int attack1, attack2;
    };
    // Button 1 is attack 1 and button 3 is attack 2 on joystick and mouse alike; 0, 2 and 4 do
    // nothing.
    const Case cases[] = {
        {buttonEvent(SDL_JOYBUTTONDOWN, 1), 0, 1},   {buttonEvent(SDL_JOYBUTTONDOWN, 3), 1, 0},
        {buttonEvent(SDL_MOUSEBUTTONDOWN, 1), 0, 1}, {buttonEvent(SDL_MOUSEBUTTONDOWN, 3), 1, 0},
        {buttonEvent(SDL_JOYBUTTONDOWN, 0), 1, 1},   {buttonEvent(SDL_JOYBUTTONDOWN, 2), 1, 1},
        {buttonEvent(SDL_MOUSEBUTTONDOWN, 2), 1, 1}, {buttonEvent(SDL_MOUSEBUTTONDOWN, 4), 1, 1},
    };
    for (const Case& c : cases) {
        ma m = freshMatch();
        handleMatchEvent(&m, &c.event);
        EXPECT_EQ(m.joueurmanHBGD[kAttack1], c.attack1);
        EXPECT_EQ(m.joueurmanHBGD[kAttack2], c.attack2);
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(m.joueurclavHBGD[k], 1);
        }
    }
    // A held button stays held through unrelated events until its release.
    ma m = freshMatch();
    const SDL_Event sequence[] = {buttonEvent(SDL_JOYBUTTONDOWN, 1), mouseMotion(),
                                  hatEvent(0, 0, SDL_HAT_UP), keyEvent(SDL_KEYDOWN, SDLK_LEFT),
                                  buttonEvent(SDL_MOUSEBUTTONDOWN, 3)};
    for (const SDL_Event& e : sequence) {
        handleMatchEvent(&m, &e);
    }
    EXPECT_EQ(m.joueurmanHBGD[kAttack1], 0);
    EXPECT_EQ(m.joueurmanHBGD[kAttack2], 0);
    // Both attacks are held by now, one from the joystick and one from the mouse. Releasing
    // joystick button 1 may free attack 1 alone.
    const SDL_Event release = buttonEvent(SDL_JOYBUTTONUP, 1);
    handleMatchEvent(&m, &release);
    EXPECT_EQ(m.joueurmanHBGD[kAttack1], 1);
    EXPECT_EQ(m.joueurmanHBGD[kAttack2], 0);
}

TEST(MatchInput, MatchKeysAskForPauseLeaveOrQuit) {
    // One match serves all the cases: a request belongs to the event at hand, so letting go of P
    // right after pressing it gives kNone.
    ma m = freshMatch();
    const std::pair<SDL_Event, MatchRequest> cases[] = {
        {keyEvent(SDL_KEYDOWN, SDLK_p), MatchRequest::kPause},
        {keyEvent(SDL_KEYUP, SDLK_p), MatchRequest::kNone},
        {keyEvent(SDL_KEYDOWN, SDLK_ESCAPE), MatchRequest::kLeave},
        {keyEvent(SDL_KEYUP, SDLK_ESCAPE), MatchRequest::kNone},
        {quitEvent(), MatchRequest::kQuit},
        {keyEvent(SDL_KEYDOWN, SDLK_a), MatchRequest::kNone},
    };
    for (const auto& [event, request] : cases) {
        EXPECT_EQ(handleMatchEvent(&m, &event), request) << int(event.type);
    }
}

class EventStep : public InterludeTest {};

TEST_F(EventStep, EscapeEndsTheMatchAndTheRestOfTheQueueIsStillHandled) {
    ma m = freshMatch();
    SDL_Event escape = keyEvent(SDL_KEYDOWN, SDLK_ESCAPE);
    SDL_Event left = keyEvent(SDL_KEYDOWN, SDLK_LEFT);
    // Escape goes in first: if the step stopped at it, the left key behind it would not reach its
    // flag, which would still read 1.
    SDL_PushEvent(&escape);
    SDL_PushEvent(&left);
    EXPECT_EQ(eventStep(&m, hud, screen), 0);
    EXPECT_TRUE(m.done);
    EXPECT_FALSE(quitRequested());
    EXPECT_EQ(m.joueurclavHBGD[kLeft], 0);
}

TEST_F(EventStep, ClosingTheWindowEndsTheMatchAndRaisesTheQuitFlag) {
    ma m = freshMatch();
    SDL_Event quit = quitEvent();
    SDL_PushEvent(&quit);
    eventStep(&m, hud, screen);
    EXPECT_TRUE(m.done);
    EXPECT_TRUE(quitRequested());
}

TEST_F(EventStep, ReportsHowLongThePauseLasted) {
    ma m = freshMatch();
    // P opens the pause at once and space ends it 30 seconds later; the time returned may run over
    // by 5 ms at most, and the match must go on.
    playScript({{0, keyEvent(SDL_KEYDOWN, SDLK_p)}, {30000, keyEvent(SDL_KEYDOWN, SDLK_SPACE)}});
    const Millis paused = eventStep(&m, hud, screen);
    EXPECT_GE(paused, 30000);
    EXPECT_LE(paused, 30005);
    EXPECT_FALSE(m.done);
}

}  // namespace
