#pragma once
// Who each key, gamepad and mouse button drives in each layout, as plain
// tables, and each player's buttons (sim/input.h) worked out from what the
// devices hold. No SDL calls: the event step and the tests feed it events
// and states.

#include "input/devices.h"
#include "platform/gamepads.h"
#include "platform/settings.h"
#include "sim/input.h"

constexpr int kNobody = -1;

// A device's control bound to one player's button; player kNobody when it
// drives nothing.
struct Binding {
    int player;
    Button button;
};

struct KeyBinding {
    SDLKey sym;
    int player;
    Button button;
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
// Gamepad and mouse buttons alike: button 1 strikes, button 3 throws; no
// button (0) for any other.
Button clickButton(int button);

// The first of the standard mapping's four cross buttons (see DeviceState;
// platform/gamepads.h says whether this build's gamepads come that way).
constexpr int kCrossFirstButton = 12;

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

// The kFighterButtons any of player `player`'s devices holds. Every device
// answers here: a new one records its events in DeviceState and adds what
// it holds to this sum.
std::uint8_t heldButtons(Layout layout, const DeviceState* d, int player);

// The active layout's name for the screens: "clavier partage", ...
const char* layoutName(Layout layout);
