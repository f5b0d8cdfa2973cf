#pragma once
// What the players' devices hold down right now, as the match's events have
// told it: every key, the mouse buttons, up to two gamepads and the page's
// touch controls. Each tick's input is worked out from this record, so
// several devices can drive one fighter.

#include <SDL.h>

constexpr int kPadMax = 2;       // gamepads the match listens to, by their index
constexpr int kTouchSetMax = 2;  // the page's touch controls, by half of the screen

struct PadState {
    Uint8 hat;       // hat 0, an SDL_HAT_* position the hat table knows
    int stickX;      // left stick, after its dead zone: -1 left, 0 centre, 1 right
    int stickY;      // -1 up, 0 centre, 1 down
    Uint32 buttons;  // bit b set while button b is held
};

struct DeviceState {
    Uint8 keys[SDLK_LAST];  // 1 while the key is held, indexed by key symbol
    Uint8 mouse;            // SDL_BUTTON(b) set while mouse button b is held
    PadState pads[kPadMax];
    // Browsers hand gamepads over in their standard mapping: no hat, and the
    // cross as buttons 12 to 15 (up, down, left, right). Set there, those
    // buttons walk like the hat.
    bool crossOnButtons;
    // The page's touch controls, one set for each half of the screen
    // (platform/touch.h): held as a gamepad holds its stick and buttons.
    PadState touch[kTouchSetMax];
};

// How the keyboard and the gamepads are shared out in a match.
enum class Layout : int {
    kSolo = 0,     // one player: every device drives player 1
    kShared = 1,   // two players on one keyboard, each on their own side
    kClassic = 2,  // player 0 on the gamepad and mouse, player 1 on the keyboard
};
