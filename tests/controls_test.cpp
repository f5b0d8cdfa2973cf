// The controls of every player, headless: each key, hat position, stick
// position and button of each layout to the flag it sets, the stick's dead
// zone and the choice of layout.
//
// Keyboard layouts: SDL names a key by the symbol the keyboard layout prints
// on it, so a key table must use keys whose symbol sits at the same place on
// QWERTY and AZERTY keyboards. E, S, D and F do, and so do the arrows and
// the Ctrl and Shift keys at each end of the bottom rows. A, Q, W and Z do not
// (AZERTY's A is where QWERTY has Q, its Z where QWERTY has W), so the left
// player walks on E S D F, not W A S D or Z Q S D, and player 1's q and w,
// which lie under the left player's hand on both keyboards, do nothing while
// two people share the keyboard.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "input/layout.h"
#include "input/match_input.h"
#include "interlude_support.h"
#include "platform/touch.h"

namespace {

constexpr Layout kLayouts[] = {Layout::kSolo, Layout::kShared, Layout::kClassic};

const char* name(Layout layout) {
    switch (layout) {
        case Layout::kSolo:
            return "solo";
        case Layout::kShared:
            return "shared";
        default:
            return "classic";
    }
}

MatchInput matchWith(Layout layout) {
    MatchInput in;
    startMatchInput(&in, layout);
    return in;
}

// Which of player p's controls its devices hold, as a string over "HBGD12"
// (up, down, left, right, strike, throw), "-" where released.
std::string pressed(const MatchInput& in, int p) {
    const std::uint8_t held = buttonsHeld(&in, p);
    std::string s = "------";
    for (int c = 0; c < 6; ++c) {
        if ((held >> c & 1) != 0) {
            s[c] = "HBGD12"[c];
        }
    }
    return s;
}

// The expected sets of both players when player `p` holds controls `held`.
std::array<std::string, 2> only(int p, const std::string& held) {
    std::array<std::string, 2> want{"------", "------"};
    if (p != kNobody) {
        want[p] = held;
    }
    return want;
}

// One button's letter in its place.
std::string flagOf(Button b) {
    std::string s = "------";
    for (int c = 0; c < 6; ++c) {
        if ((b >> c & 1) != 0) {
            s[c] = "HBGD12"[c];
        }
    }
    return s;
}

void apply(MatchInput* in, const SDL_Event& e) {
    takeMatchEvent(in, &e);
}

SDL_Event padButton(Uint8 pad, Uint8 button, bool down) {
    SDL_Event e = buttonEvent(down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP, button);
    e.jbutton.which = pad;
    return e;
}

SDL_Event mouseButton(Uint8 button, bool down) {
    return buttonEvent(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, button);
}

// ---- keys ----

struct Bound {
    int player;
    Button button;
};
constexpr Bound kNone{kNobody, kButtonUp};

struct KeyRow {
    SDLKey sym;
    Bound solo, shared, classic;
};

// Every key that does something in some layout, and a few that never do.
constexpr KeyRow kKeyTable[] = {
    // Player 1: the arrows everywhere; q and w unless the keyboard is shared;
    // Right Ctrl and Right Shift everywhere.
    {SDLK_UP, {1, kButtonUp}, {1, kButtonUp}, {1, kButtonUp}},
    {SDLK_DOWN, {1, kButtonDown}, {1, kButtonDown}, {1, kButtonDown}},
    {SDLK_LEFT, {1, kButtonLeft}, {1, kButtonLeft}, {1, kButtonLeft}},
    {SDLK_RIGHT, {1, kButtonRight}, {1, kButtonRight}, {1, kButtonRight}},
    {SDLK_q, {1, kButtonStrike}, kNone, {1, kButtonStrike}},
    {SDLK_w, {1, kButtonThrow}, kNone, {1, kButtonThrow}},
    {SDLK_RCTRL, {1, kButtonStrike}, {1, kButtonStrike}, {1, kButtonStrike}},
    {SDLK_RSHIFT, {1, kButtonThrow}, {1, kButtonThrow}, {1, kButtonThrow}},
    // Player 0 on the keyboard only when it is shared.
    {SDLK_e, kNone, {0, kButtonUp}, kNone},
    {SDLK_d, kNone, {0, kButtonDown}, kNone},
    {SDLK_s, kNone, {0, kButtonLeft}, kNone},
    {SDLK_f, kNone, {0, kButtonRight}, kNone},
    {SDLK_LCTRL, kNone, {0, kButtonStrike}, kNone},
    {SDLK_LSHIFT, kNone, {0, kButtonThrow}, kNone},
    // Keys that move on an AZERTY keyboard, and others, drive nobody.
    {SDLK_a, kNone, kNone, kNone},
    {SDLK_z, kNone, kNone, kNone},
    {SDLK_g, kNone, kNone, kNone},
    {SDLK_SPACE, kNone, kNone, kNone},
    {SDLK_RALT, kNone, kNone, kNone},
    {SDLK_KP0, kNone, kNone, kNone},
};

Bound boundIn(const KeyRow& row, Layout layout) {
    return layout == Layout::kSolo     ? row.solo
           : layout == Layout::kShared ? row.shared
                                       : row.classic;
}

TEST(KeyTable, EachKeyOfEachLayoutPressesItsFlagWhileHeld) {
    for (const Layout layout : kLayouts) {
        for (const KeyRow& row : kKeyTable) {
            SCOPED_TRACE(std::string(name(layout)) + " key " + SDL_GetKeyName(row.sym));
            const Bound b = boundIn(row, layout);
            MatchInput m = matchWith(layout);
            apply(&m, keyEvent(SDL_KEYDOWN, row.sym));
            const auto want = only(b.player, flagOf(b.button));
            EXPECT_EQ(pressed(m, 0), want[0]);
            EXPECT_EQ(pressed(m, 1), want[1]);
            apply(&m, keyEvent(SDL_KEYDOWN, row.sym));  // a repeated press changes nothing
            EXPECT_EQ(pressed(m, b.player == kNobody ? 1 : b.player),
                      want[b.player == kNobody ? 1 : b.player]);
            apply(&m, keyEvent(SDL_KEYUP, row.sym));
            EXPECT_EQ(pressed(m, 0), "------");
            EXPECT_EQ(pressed(m, 1), "------");
            // The table and the layout's own lookup agree.
            const Binding lookup = keyBinding(layout, row.sym);
            EXPECT_EQ(lookup.player, b.player);
            if (b.player != kNobody) {
                EXPECT_EQ(lookup.button, b.button);
            }
        }
    }
}

// Both players on one keyboard, every control at once: the two sets are
// independent.
TEST(KeyTable, SharedKeyboardHoldsBothPlayersAtOnce) {
    MatchInput m = matchWith(Layout::kShared);
    for (const SDLKey sym : {SDLK_e, SDLK_f, SDLK_LCTRL, SDLK_DOWN, SDLK_LEFT, SDLK_RSHIFT}) {
        apply(&m, keyEvent(SDL_KEYDOWN, sym));
    }
    EXPECT_EQ(pressed(m, 0), "H--D1-");
    EXPECT_EQ(pressed(m, 1), "-BG--2");
    apply(&m, keyEvent(SDL_KEYUP, SDLK_f));
    apply(&m, keyEvent(SDL_KEYUP, SDLK_LEFT));
    EXPECT_EQ(pressed(m, 0), "H---1-");
    EXPECT_EQ(pressed(m, 1), "-B---2");
}

// Two keys of one control (q and Right Ctrl): the flag holds until both are up.
TEST(KeyTable, TwoKeysOfOneControlHoldItTogether) {
    MatchInput m = matchWith(Layout::kClassic);
    apply(&m, keyEvent(SDL_KEYDOWN, SDLK_q));
    apply(&m, keyEvent(SDL_KEYDOWN, SDLK_RCTRL));
    apply(&m, keyEvent(SDL_KEYUP, SDLK_q));
    EXPECT_EQ(pressed(m, 1), "----1-");
    apply(&m, keyEvent(SDL_KEYUP, SDLK_RCTRL));
    EXPECT_EQ(pressed(m, 1), "------");
}

TEST(KeyTable, NoKeyAppearsTwiceInALayout) {
    for (const Layout layout : kLayouts) {
        int count = 0;
        const KeyBinding* keys = layoutKeys(layout, &count);
        for (int i = 0; i < count; ++i) {
            for (int j = i + 1; j < count; ++j) {
                EXPECT_NE(keys[i].sym, keys[j].sym) << name(layout);
            }
        }
    }
}

// ---- gamepads and mouse ----

// Which player each gamepad and the mouse drive.
TEST(Devices, EachGamepadAndTheMouseDriveOnePlayer) {
    struct Row {
        Layout layout;
        int pad0, pad1, pad2, mouse;
    };
    const Row rows[] = {
        {Layout::kSolo, 1, 1, kNobody, kNobody},
        {Layout::kShared, 0, 1, kNobody, kNobody},
        {Layout::kClassic, 0, 1, kNobody, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(padPlayer(r.layout, 0), r.pad0) << name(r.layout);
        EXPECT_EQ(padPlayer(r.layout, 1), r.pad1) << name(r.layout);
        EXPECT_EQ(padPlayer(r.layout, 2), r.pad2) << name(r.layout);
        EXPECT_EQ(mousePlayer(r.layout), r.mouse) << name(r.layout);
    }
}

TEST(Devices, HatPositionsOfEachGamepad) {
    struct Hat {
        Uint8 value;
        const char* held;
    };
    const Hat hats[] = {
        {SDL_HAT_CENTERED, "------"}, {SDL_HAT_UP, "H-----"},     {SDL_HAT_RIGHT, "---D--"},
        {SDL_HAT_RIGHTUP, "H--D--"},  {SDL_HAT_DOWN, "-B----"},   {SDL_HAT_RIGHTDOWN, "-B-D--"},
        {SDL_HAT_LEFT, "--G---"},     {SDL_HAT_LEFTUP, "H-G---"}, {SDL_HAT_LEFTDOWN, "-BG---"},
    };
    for (const Layout layout : kLayouts) {
        for (Uint8 pad = 0; pad < 3; ++pad) {
            const int player = padPlayer(layout, pad);
            for (const Hat& h : hats) {
                SCOPED_TRACE(std::string(name(layout)) + " pad " + std::to_string(pad) + " hat " +
                             std::to_string(h.value));
                MatchInput m = matchWith(layout);
                apply(&m, hatEvent(pad, 0, h.value));
                const auto want = only(player, h.held);
                EXPECT_EQ(pressed(m, 0), layout == Layout::kSolo ? "------" : want[0]);
                EXPECT_EQ(pressed(m, 1), want[1]);
                // A second hat, or a position outside the table, keeps the direction.
                apply(&m, hatEvent(pad, 1, SDL_HAT_CENTERED));
                apply(&m, hatEvent(pad, 0, SDL_HAT_UP | SDL_HAT_DOWN));
                EXPECT_EQ(pressed(m, 1), want[1]);
            }
        }
    }
}

// In the browser's standard mapping the cross is buttons 12 to 15 and walks
// like the hat; elsewhere those buttons do nothing.
TEST(Devices, CrossButtonsOfTheStandardMapping) {
    struct Cross {
        std::vector<Uint8> buttons;
        const char* held;
    };
    const Cross crosses[] = {
        {{12}, "H-----"},     {{13}, "-B----"},     {{14}, "--G---"}, {{15}, "---D--"},
        {{12, 14}, "H-G---"}, {{13, 15}, "-B-D--"}, {{11}, "------"}, {{16}, "------"},
    };
    for (const Layout layout : kLayouts) {
        for (const bool standard : {true, false}) {
            for (const Cross& c : crosses) {
                SCOPED_TRACE(std::string(name(layout)) + (standard ? " standard" : " plain") +
                             " first button " + std::to_string(c.buttons[0]));
                MatchInput m = matchWith(layout);
                m.devices.crossOnButtons = standard;
                for (const Uint8 b : c.buttons) {
                    apply(&m, padButton(0, b, true));
                }
                const auto want = only(padPlayer(layout, 0), standard ? c.held : "------");
                EXPECT_EQ(pressed(m, 0), layout == Layout::kSolo ? "------" : want[0]);
                EXPECT_EQ(pressed(m, 1), want[1]);
                // A hat held meanwhile adds up with the cross; letting go frees both.
                apply(&m, hatEvent(0, 0, SDL_HAT_DOWN));
                for (const Uint8 b : c.buttons) {
                    apply(&m, padButton(0, b, false));
                }
                EXPECT_EQ(pressed(m, padPlayer(layout, 0)), "-B----");
                apply(&m, hatEvent(0, 0, SDL_HAT_CENTERED));
                EXPECT_EQ(pressed(m, 0), "------");
                EXPECT_EQ(pressed(m, 1), "------");
            }
        }
    }
}

// The left stick walks like the hat: axis 0 left and right, axis 1 up and
// down, nothing inside the dead zone.
TEST(Devices, StickPositionsOfEachGamepad) {
    struct Stick {
        int x, y;
        const char* held;
    };
    const Stick sticks[] = {
        {0, 0, "------"},
        {kStickPress, 0, "---D--"},
        {kStickPress - 1, 0, "------"},
        {-kStickPress, 0, "--G---"},
        {-kStickPress + 1, 0, "------"},
        {0, kStickPress, "-B----"},
        {0, -kStickPress, "H-----"},
        {32767, -32768, "H--D--"},
        {-32768, 32767, "-BG---"},
        {-20000, -20000, "H-G---"},
        {20000, 11000, "---D--"},
    };
    for (const Layout layout : kLayouts) {
        for (Uint8 pad = 0; pad < 3; ++pad) {
            const int player = padPlayer(layout, pad);
            for (const Stick& s : sticks) {
                SCOPED_TRACE(std::string(name(layout)) + " pad " + std::to_string(pad) + " at " +
                             std::to_string(s.x) + "," + std::to_string(s.y));
                MatchInput m = matchWith(layout);
                apply(&m, axisEvent(pad, 0, s.x));
                apply(&m, axisEvent(pad, 1, s.y));
                apply(&m, axisEvent(pad, 2, 32767));  // other axes (the right stick) do nothing
                apply(&m, axisEvent(pad, 3, -32768));
                const auto want = only(player, s.held);
                EXPECT_EQ(pressed(m, 0), layout == Layout::kSolo ? "------" : want[0]);
                EXPECT_EQ(pressed(m, 1), want[1]);
            }
        }
    }
}

// A direction is taken at kStickPress and let go below kStickRelease, so a
// stick resting about a third of the way out does not flicker.
TEST(Devices, StickDeadZoneHasHysteresis) {
    struct Step {
        int value;
        int held;
    };
    const Step path[] = {
        {0, 0},      {11999, 0},    // still in the dead zone
        {12000, 1},                 // out of it
        {10000, 1},                 // resting near the edge: held
        {9000, 1},                  // the last value that holds
        {8999, 0},                  // let go
        {11000, 0},                 // coming back needs the full press again
        {12000, 1},  {-12000, -1},  // straight across to the other side
        {-9000, -1}, {-8999, 0},   {-11999, 0}, {-32768, -1}, {32767, 1},
    };
    int held = 0;
    for (const Step& s : path) {
        held = stickStep(held, s.value);
        EXPECT_EQ(held, s.held) << "at " << s.value;
    }
    // The same path through events drives the right flag.
    MatchInput m = matchWith(Layout::kClassic);
    for (const Step& s : path) {
        apply(&m, axisEvent(0, 0, s.value));
        const char* want = s.held > 0 ? "---D--" : s.held < 0 ? "--G---" : "------";
        EXPECT_EQ(pressed(m, 0), want) << "at " << s.value;
    }
}

TEST(Devices, ButtonsOfEachGamepadAndTheMouse) {
    struct Button {
        int button;
        const char* held;
    };
    const Button buttons[] = {{0, "------"}, {1, "----1-"}, {2, "------"},
                              {3, "-----2"}, {4, "------"}, {9, "------"}};
    for (const Layout layout : kLayouts) {
        for (const Button& b : buttons) {
            for (Uint8 pad = 0; pad < 3; ++pad) {
                SCOPED_TRACE(std::string(name(layout)) + " pad " + std::to_string(pad) +
                             " button " + std::to_string(b.button));
                MatchInput m = matchWith(layout);
                apply(&m, padButton(pad, static_cast<Uint8>(b.button), true));
                const auto want = only(padPlayer(layout, pad), b.held);
                EXPECT_EQ(pressed(m, 0), layout == Layout::kSolo ? "------" : want[0]);
                EXPECT_EQ(pressed(m, 1), want[1]);
                apply(&m, padButton(pad, static_cast<Uint8>(b.button), false));
                EXPECT_EQ(pressed(m, 0), "------");
                EXPECT_EQ(pressed(m, 1), "------");
            }
            if (b.button == 0 || b.button > 5) {
                continue;  // mouse buttons are numbered from 1
            }
            SCOPED_TRACE(std::string(name(layout)) + " mouse " + std::to_string(b.button));
            MatchInput m = matchWith(layout);
            apply(&m, mouseButton(static_cast<Uint8>(b.button), true));
            const auto want = only(mousePlayer(layout), b.held);
            EXPECT_EQ(pressed(m, 0), layout == Layout::kSolo ? "------" : want[0]);
            EXPECT_EQ(pressed(m, 1), want[1]);
            apply(&m, mouseButton(static_cast<Uint8>(b.button), false));
            EXPECT_EQ(pressed(m, 0), "------");
        }
    }
}

// Devices of one player add up: a control reads released only once none of
// them holds it.
TEST(Devices, EveryDeviceOfAPlayerHoldsItsControls) {
    MatchInput m = matchWith(Layout::kClassic);
    apply(&m, hatEvent(0, 0, SDL_HAT_LEFT));
    apply(&m, axisEvent(0, 0, -30000));
    apply(&m, mouseButton(1, true));
    apply(&m, padButton(0, 1, true));
    apply(&m, hatEvent(0, 0, SDL_HAT_CENTERED));
    apply(&m, mouseButton(1, false));
    EXPECT_EQ(pressed(m, 0), "--G-1-");  // the stick and the button still hold
    apply(&m, axisEvent(0, 0, 0));
    apply(&m, padButton(0, 1, false));
    EXPECT_EQ(pressed(m, 0), "------");
    // Player 1 with the keyboard and the second gamepad together.
    apply(&m, keyEvent(SDL_KEYDOWN, SDLK_UP));
    apply(&m, axisEvent(1, 1, -30000));
    apply(&m, keyEvent(SDL_KEYUP, SDLK_UP));
    EXPECT_EQ(pressed(m, 1), "H-----");
    EXPECT_EQ(pressed(m, 0), "------");
}

// Whatever is pressed, at most one player's set changes: no key, button, hat
// or stick acts for both players.
TEST(Devices, NothingActsForBothPlayers) {
    for (const Layout layout : kLayouts) {
        SCOPED_TRACE(name(layout));
        auto changedPlayers = [](const MatchInput& m) {
            return int(pressed(m, 0) != "------") + int(pressed(m, 1) != "------");
        };
        for (int sym = 0; sym < SDLK_LAST; ++sym) {
            MatchInput m = matchWith(layout);
            apply(&m, keyEvent(SDL_KEYDOWN, static_cast<SDLKey>(sym)));
            EXPECT_LE(changedPlayers(m), 1) << "key " << sym;
        }
        for (Uint8 pad = 0; pad < 4; ++pad) {
            for (Uint8 b = 0; b < 32; ++b) {
                MatchInput m = matchWith(layout);
                apply(&m, padButton(pad, b, true));
                EXPECT_LE(changedPlayers(m), 1) << "pad " << int(pad) << " button " << int(b);
            }
            for (Uint8 v = 0; v < 16; ++v) {
                MatchInput m = matchWith(layout);
                apply(&m, hatEvent(pad, 0, v));
                apply(&m, axisEvent(pad, 0, 32767));
                apply(&m, axisEvent(pad, 1, 32767));
                EXPECT_LE(changedPlayers(m), 1) << "pad " << int(pad) << " hat " << int(v);
            }
        }
        for (Uint8 b = 1; b <= 8; ++b) {
            MatchInput m = matchWith(layout);
            apply(&m, mouseButton(b, true));
            EXPECT_LE(changedPlayers(m), 1) << "mouse " << int(b);
        }
    }
}

// In a one-player match no device drives player 0, whom the computer plays.
TEST(Devices, AloneEveryDeviceDrivesPlayerOne) {
    MatchInput m = matchWith(Layout::kSolo);
    for (const SDL_Event& e :
         {keyEvent(SDL_KEYDOWN, SDLK_e), keyEvent(SDL_KEYUP, SDLK_e), mouseButton(1, true),
          padButton(0, 3, true), hatEvent(1, 0, SDL_HAT_UP)}) {
        apply(&m, e);
    }
    EXPECT_EQ(pressed(m, 0), "------");
    EXPECT_EQ(pressed(m, 1), "H----2");
}

// ---- the page's touch controls ----

SDL_Event touch(int side, int x, int y, bool strike, bool throwing,
                TouchAction action = TouchAction::kNone) {
    return touchEvent(TouchReport{side, x, y, strike, throwing, action});
}

// Each half's stick direction and buttons, through the event the page
// pushes, to the flags of the half's player: both halves drive the one
// player alone, the left half player 0 and the right half player 1 when two
// share the screen. The stick's eight directions, as a gamepad's.
TEST(Touch, EachHalfDrivesItsPlayer) {
    struct Row {
        int x, y;
        bool strike, throwing;
        const char* held;
    };
    constexpr Row kRows[] = {
        {0, -1, false, false, "H-----"},  {0, 1, false, false, "-B----"},
        {-1, 0, false, false, "--G---"},  {1, 0, false, false, "---D--"},
        {-1, -1, false, false, "H-G---"}, {1, -1, false, false, "H--D--"},
        {-1, 1, false, false, "-BG---"},  {1, 1, false, false, "-B-D--"},
        {0, 0, true, false, "----1-"},    {0, 0, false, true, "-----2"},
        {1, 0, true, true, "---D12"},     {0, 0, false, false, "------"},
    };
    for (const Layout layout : kLayouts) {
        for (int side = 0; side < kTouchSides; ++side) {
            for (const Row& row : kRows) {
                SCOPED_TRACE(std::string(name(layout)) + " side " + std::to_string(side) + " " +
                             row.held);
                MatchInput m = matchWith(layout);
                apply(&m, touch(side, row.x, row.y, row.strike, row.throwing));
                const auto want = only(touchPlayer(layout, side), row.held);
                EXPECT_EQ(pressed(m, 0), want[0]);
                EXPECT_EQ(pressed(m, 1), want[1]);
                apply(&m, touch(side, 0, 0, false, false));
                EXPECT_EQ(pressed(m, 0) + pressed(m, 1), "------------");
            }
        }
    }
}

// Two people on one screen walk and strike at once, each on their half, and
// a tap shorter than a tick still reaches the tick.
TEST(Touch, TwoHalvesAtOnceAndATapBetweenTicks) {
    MatchInput m = matchWith(Layout::kShared);
    apply(&m, touch(0, 1, 0, false, false));
    apply(&m, touch(1, -1, 0, true, false));
    EXPECT_EQ(pressed(m, 0), "---D--");
    EXPECT_EQ(pressed(m, 1), "--G-1-");
    apply(&m, touch(1, -1, 0, false, true));  // the strike let go, the throw pressed
    apply(&m, touch(1, -1, 0, false, false));
    const TickInput tick = nextTickInput(&m);
    EXPECT_EQ(tick.buttons[0], kButtonRight);
    EXPECT_EQ(tick.buttons[1], kButtonLeft | kButtonStrike | kButtonThrow);
    EXPECT_EQ(nextTickInput(&m).buttons[1], kButtonLeft);
}

// Pause and resume act once, for the half's player; leave asks to leave the
// match; none of them holds a control.
TEST(Touch, PauseResumeAndLeaveActOnce) {
    struct Row {
        Layout layout;
        int side;
        TouchAction action;
        int player;
        std::uint8_t button;
        bool leave;
    };
    constexpr Row kRows[] = {
        {Layout::kSolo, 0, TouchAction::kPause, 1, kButtonPause, false},
        {Layout::kShared, 0, TouchAction::kPause, 0, kButtonPause, false},
        {Layout::kShared, 1, TouchAction::kResume, 1, kButtonResume, false},
        {Layout::kClassic, 0, TouchAction::kResume, 0, kButtonResume, false},
        {Layout::kSolo, 1, TouchAction::kLeave, 1, 0, true},
        {Layout::kShared, 0, TouchAction::kNone, 0, 0, false},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(name(row.layout)) + " side " + std::to_string(row.side) +
                     " action " + std::to_string(static_cast<int>(row.action)));
        MatchInput m = matchWith(row.layout);
        apply(&m, touch(row.side, 0, 0, false, false, row.action));
        EXPECT_EQ(m.leave, row.leave);
        const TickInput tick = nextTickInput(&m);
        EXPECT_EQ(tick.buttons[row.player], row.button);
        EXPECT_EQ(tick.buttons[1 - row.player], 0);
        EXPECT_EQ(nextTickInput(&m).buttons[row.player], 0);
    }
}

// Every report comes back as it was sent; an event that is not one, or whose
// fields are out of range, is no report and changes nothing.
TEST(Touch, ReportsRoundTripAndOthersAreRefused) {
    for (int side = 0; side < kTouchSides; ++side) {
        for (int x = -1; x <= 1; ++x) {
            for (int y = -1; y <= 1; ++y) {
                for (int b = 0; b < 4; ++b) {
                    for (int a = 0; a < 4; ++a) {
                        const TouchReport sent{
                            side, x, y, (b & 1) != 0, (b & 2) != 0, static_cast<TouchAction>(a)};
                        const SDL_Event e = touchEvent(sent);
                        TouchReport got{};
                        ASSERT_TRUE(touchReportOf(&e, &got));
                        EXPECT_EQ(got.side, side);
                        EXPECT_EQ(got.stickX, x);
                        EXPECT_EQ(got.stickY, y);
                        EXPECT_EQ(got.strike, sent.strike);
                        EXPECT_EQ(got.throwing, sent.throwing);
                        EXPECT_EQ(got.action, sent.action);
                    }
                }
            }
        }
    }
    const SDL_Event good = touchEvent(TouchReport{1, 1, 1, true, true, TouchAction::kNone});
    struct Row {
        const char* what;
        Uint8 type;
        int code;
    };
    const Row kRows[] = {
        {"another user event", SDL_USEREVENT, 7},
        {"the mark alone, damaged", SDL_USEREVENT, good.user.code ^ 0x10000},
        {"a stray bit above the fields", SDL_USEREVENT, good.user.code | 0x200},
        {"a stick beyond right", SDL_USEREVENT, good.user.code | 0x6},
        {"a stick beyond down", SDL_USEREVENT, good.user.code | 0x18},
        {"another user event's number", SDL_USEREVENT + 1, good.user.code},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        SDL_Event e = good;
        e.type = row.type;
        e.user.code = row.code;
        TouchReport got{};
        EXPECT_FALSE(touchReportOf(&e, &got));
        MatchInput m = matchWith(Layout::kShared);
        apply(&m, e);
        EXPECT_EQ(pressed(m, 0) + pressed(m, 1), "------------");
        EXPECT_FALSE(m.leave);
    }
}

// ---- choosing the layout ----

TEST(ChooseLayout, SharedKeyboardWithoutAGamepadUnlessChosenOtherwise) {
    struct Row {
        ControlLayout chosen;
        int nbplay, pads;
        Layout want;
    };
    const Row rows[] = {
        {ControlLayout::kAuto, 2, 0, Layout::kShared},
        {ControlLayout::kAuto, 2, 1, Layout::kClassic},
        {ControlLayout::kAuto, 2, 2, Layout::kClassic},
        {ControlLayout::kSharedKeyboard, 2, 0, Layout::kShared},
        {ControlLayout::kSharedKeyboard, 2, 1, Layout::kShared},
        {ControlLayout::kGamepad, 2, 0, Layout::kClassic},
        {ControlLayout::kGamepad, 2, 1, Layout::kClassic},
        {ControlLayout::kAuto, 1, 0, Layout::kSolo},
        {ControlLayout::kAuto, 1, 1, Layout::kSolo},
        {ControlLayout::kSharedKeyboard, 1, 0, Layout::kSolo},
        {ControlLayout::kGamepad, 1, 1, Layout::kSolo},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(chooseLayout(r.chosen, r.nbplay, r.pads), r.want)
            << int(r.chosen) << " " << r.nbplay << " players " << r.pads << " pads";
    }
}

// Events are taken on every pass of a match: no allocation, whatever the device.
TEST(Devices, HandlingEventsAndMakingInputsAllocateNothing) {
    MatchInput m = matchWith(Layout::kShared);
    const SDL_Event events[] = {keyEvent(SDL_KEYDOWN, SDLK_e), keyEvent(SDL_KEYUP, SDLK_e),
                                hatEvent(0, 0, SDL_HAT_LEFT),  axisEvent(1, 1, -20000),
                                padButton(1, 3, true),         mouseButton(1, true)};
    EXPECT_EQ(allocationsDuring([&] {
                  for (const SDL_Event& e : events) {
                      takeMatchEvent(&m, &e);
                  }
                  nextTickInput(&m);
              }),
              0);
}

}  // namespace
