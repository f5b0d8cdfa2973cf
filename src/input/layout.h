#pragma once
// Who each key, gamepad and mouse button drives in each layout, as plain
// tables, and the two control sets worked out from what the devices hold.
// No SDL calls: the event step and the tests feed it events and states.

#include "input/devices.h"
#include "platform/settings.h"
#include "sim/records.h"

constexpr int kNobody = -1;

// A device control bound to one fighter's control; player kNobody when it
// drives nothing.
struct Binding {
    int player;
    Control control;
};

struct KeyBinding {
    SDLKey sym;
    int player;
    Control control;
};

// The layout of a match: the player's choice, or with "auto" the shared
// keyboard when two people play and no gamepad is connected. One player
// always gets every device.
Layout chooseLayout(ControlLayout chosen, int nbplay, int pads);

// The keys of a layout (count entries). No key appears twice.
const KeyBinding* layoutKeys(Layout layout, int* count);
Binding keyBinding(Layout layout, SDLKey sym);

// The player gamepad `pad` (its SDL index) drives, or kNobody.
int padPlayer(Layout layout, int pad);
// The player the touch controls of half `side` drive: both halves drive the
// one player, else each half its own player, left 0 and right 1.
int touchPlayer(Layout layout, int side);
// The player the mouse buttons drive, or kNobody.
int mousePlayer(Layout layout);
// Gamepad and mouse buttons alike: button 1 strikes, button 3 throws. False
// for any other button.
bool buttonControl(int button, Control* control);

// The first of the standard mapping's four cross buttons (see DeviceState),
// and whether this build's gamepads come that way.
constexpr int kCrossFirstButton = 12;
#ifdef __EMSCRIPTEN__
constexpr bool kPadsInStandardMapping = true;
#else
constexpr bool kPadsInStandardMapping = false;
#endif

// The left stick's dead zone, about a third of the axis, with a little
// hysteresis: a direction is taken once the axis reaches kStickPress and let
// go once it falls below kStickRelease, so a stick resting near the edge does
// not flicker.
constexpr int kStickPress = 12000;
constexpr int kStickRelease = 9000;
// The stick's direction on one axis (-1, 0, 1) after reading `value`, given
// the direction it held before.
int stickStep(int held, int value);

// Records one event in the device state, a touch report as a gamepad's
// state. Events of other kinds, other hats, other axes and gamepads beyond
// kPadMax change nothing; a hat position the
// hat table does not know (opposite directions together) keeps the last one.
void recordEvent(DeviceState* d, const SDL_Event* event);

// Player `player`'s six flags: 0 (pressed) where any of the player's devices
// holds the control, 1 elsewhere.
void controlSet(Layout layout, const DeviceState* d, int player, int set[6]);

// The active layout's name for the screens: "clavier partage", ...
const char* layoutName(Layout layout);
