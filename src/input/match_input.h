#pragma once
// From the devices to the tick's input. Keys, gamepads and mouse buttons are
// recorded in the device state as their events arrive; each tick's input is
// what every player's devices hold by the match's layout (input/layout.h) at
// the tick, with every button pressed since the tick before, so a tap shorter
// than a tick still counts once. A button counts by its own press and release
// alone: two keys pressed or released between the same two ticks move alike,
// whatever the order of their events. A press of p sets the keyboard
// player's pause button for one tick, and the space bar going down or up its
// resume button; Escape asks to leave the match.

#include <SDL.h>

#include <cstdint>

#include "input/devices.h"
#include "sim/input.h"

struct MatchInput {
    Layout layout;
    DeviceState devices;
    std::uint8_t sinceTick[2];  // every button pressed since the last tick
    std::uint8_t held[2];       // what the devices held after the last event
    int keyboardPlayer;         // whose input p and the space bar go into
    bool leave;                 // Escape was pressed
};

// Nothing held: a key already down when the match starts counts once it is
// pressed again.
void startMatchInput(MatchInput* in, Layout layout);

// Records one event (any kind; those of no device change nothing). The touch
// controls' pause and resume set the pause and resume buttons of their
// half's player, and their leave asks to leave the match.
void takeMatchEvent(MatchInput* in, const SDL_Event* event);

// The buttons player p's devices hold right now (neither pause nor resume).
std::uint8_t buttonsHeld(const MatchInput* in, int player);

// The input of the tick about to run; starts gathering the next one.
TickInput nextTickInput(MatchInput* in);

// A tick that did not run after all (online, waiting for the other side)
// hands its input back: a press in it, pause or resume, counts at the next.
void keepTickInput(MatchInput* in, TickInput tick);

// How many gamepads are connected now.
int padsConnected();
// Opens the first kPadMax gamepads for a match; returns how many are connected.
int openPads();
void closePads();
