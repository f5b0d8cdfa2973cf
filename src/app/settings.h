#pragma once
// The player's settings: chosen on the options screen, read by the screens
// that obey them. One record for the whole run.

// Which controls player 0 uses in a two-player match.
enum class ControlLayout : int {
    kAuto = 0,            // the shared keyboard when no gamepad is connected
    kSharedKeyboard = 1,  // two players on one keyboard
    kGamepad = 2,         // gamepad and mouse for player 0, the keyboard for player 1
};

struct Settings {
    int music = 1;    // 1 on, 0 off
    int effects = 1;  // sound effects: 1 on, 0 off
    ControlLayout controls = ControlLayout::kAuto;
    int fullscreen = 0;  // 1: the picture fills the screen, scaled by whole factors
};

// The run's settings (the defaults until something sets them).
Settings* settings();
