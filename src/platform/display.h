#pragma once
// The window and how the game's 800 x 600 picture reaches it.
//
// Every screen draws into one 800 x 600 16-bit picture and calls
// presentFrame(). The picture is copied to the window 1:1, or, in fullscreen,
// scaled by the largest whole factor that fits the desktop, centred on black.
// A frame identical to the one on show is not sent again, so still screens
// cost next to nothing. F11 and Alt+Enter switch fullscreen on every screen.

#include <SDL.h>

constexpr int kPictureW = 800;
constexpr int kPictureH = 600;

// Before SDL_Init: unless the player chose a renderer through SDL's own
// variables (SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION), frames go
// through SDL's software renderer and the window system's shared-memory
// images, never through OpenGL (which without a GPU is a software rasteriser
// costing many times more).
void choosePresentPath();

// Opens the window (fullscreen or not) and returns the picture every screen
// draws into, or null with SDL's error set. From here until closeDisplay(),
// losing the display ends the process at once with a message and status 1.
SDL_Surface* openDisplay(bool fullscreen);
void closeDisplay();

// Shows the picture unless the window already shows exactly this frame.
// Other surfaces (tests' in-memory screens) are passed to SDL_Flip.
void presentFrame(SDL_Surface* picture);

// For every event a screen takes from the queue: F11 or Alt+Enter switches
// fullscreen, and an uncovered window gets its last frame again; both return
// true (the screen then ignores the event). Anything else returns false.
bool displayEvent(const SDL_Event* event);

// Switches fullscreen on or off, as F11 does, unless it already is (the
// options screen's switch). Without a window it does nothing.
void setFullscreen(bool on);

// SDL_GetMouseState in picture coordinates; a pointer on the black border
// reads as outside the picture (a coordinate below 0 or past its size).
Uint8 pictureMouseState(int* x, int* y);

// Where the picture goes on a screen of w x h: the largest whole scale that
// fits (at least 1) and its top-left corner, centred.
struct Placement {
    int scale;
    int x;
    int y;
};
Placement placePicture(int screenW, int screenH);

// Copies the 16-bit picture onto the 16-bit screen at p, each pixel becoming
// a p.scale x p.scale block. The rest of the screen is left alone.
void scalePicture(const SDL_Surface* picture, SDL_Surface* screen, Placement p);

// A screen position to picture coordinates (floor division, so the border
// left of and above the picture maps below 0).
void screenToPicture(Placement p, int* x, int* y);
