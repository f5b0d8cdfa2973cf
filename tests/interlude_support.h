#pragma once
// Fixtures for the HUD and interlude tests: a HUD sheet of solid colour
// blocks, a text probe for the fake fonts, and scripted input on the virtual
// clock.

#include <SDL.h>

#include <vector>

#include "platform/clock.h"
#include "support.h"

// The cells of the HUD sheet, each painted one solid colour on the fake sheet.
enum HudCell { kBadge0, kBadge1, kWrong0, kWrong1, kRight0, kRight1, kPanel1, kPanel0, kInterlude };
Rgb hudColour(HudCell cell);

// A 384 x 384 HUD sheet on magenta, not colour-keyed. The interlude panel has
// a magenta hole in its top-left 8 x 8 pixels, which shows through only once
// the sheet is keyed.
SDL_Surface* makeHudSheet();

// Checks that `text`, drawn with a fake font of cell width `espace` at (x, y),
// left each glyph's colour block at its pen position and `background` under
// each space.
void expectText(SDL_Surface* screen, const char* text, int x, int y, int espace, Rgb background);

// Checks the interlude panel at (240, 204) over the arena, drawn from a keyed
// HUD sheet (its magenta hole shows the arena).
void expectPanelOverArena(SDL_Surface* screen);

// Input for a screen under test: each event is pushed onto SDL's queue as soon
// as the virtual clock reaches `at` milliseconds after playScript().
struct Scripted {
    Millis at;
    SDL_Event event;
};
SDL_Event keyEvent(Uint8 type, SDLKey sym);
// A joystick or mouse button event, by its type.
SDL_Event buttonEvent(Uint8 type, Uint8 button);
// Hat `hat` of gamepad `pad` moved to `value`.
SDL_Event hatEvent(Uint8 pad, Uint8 hat, Uint8 value);
// Axis `axis` of gamepad `pad` moved to `value` (cut to SDL's 16 bits).
SDL_Event axisEvent(Uint8 pad, Uint8 axis, int value);
SDL_Event quitEvent();

// Switches to the virtual clock and plays `script` as time moves. `onFrame`,
// if given, is called at every step of virtual time after the script's events
// for that moment are pushed, with the time since playScript().
void playScript(std::vector<Scripted> script, void (*onFrame)(Millis elapsed) = nullptr);
Millis scriptElapsed();

// Copies of `screen` taken while a script plays, one at the first step of
// virtual time at or after each of `times` (ms after playScript()). Call before
// playScript(). snapshot(i) is null when time never got that far.
void snapshotAt(SDL_Surface* screen, std::vector<Millis> times);
SDL_Surface* snapshot(std::size_t i);

// Takes every pending event off the queue.
void drainEvents();
// The events left on the queue, in order, without taking them.
std::vector<SDL_Event> queuedEvents();

// The colour of the frozen arena an interlude draws over.
constexpr Rgb kArena{200, 200, 200};

// A screen holding the arena, the HUD sheet and an unkeyed small font for an
// interlude, with a clean queue, no quit request and the real clock restored
// afterwards.
class InterludeTest : public ::testing::Test {
   protected:
    void SetUp() override;
    void TearDown() override;
    SDL_Surface* screen = nullptr;
    SDL_Surface* hud = nullptr;
    SDL_Surface* font = nullptr;
};
