#pragma once
// The window and how the game's 800 x 600 picture reaches it.
//
// Every screen draws into one 800 x 600 16-bit picture and calls
// presentFrame(). The picture is copied to the window 1:1 (or doubled, in the
// double-size window), and in fullscreen scaled to the screen's height or
// width, or by the largest whole factor that fits when the player prefers
// sharp pixels, centred on black. A frame identical to the one on show is not
// sent again, so still screens cost next to nothing. F11 and Alt+Enter switch
// fullscreen on every screen.

#include <SDL.h>

struct Settings;

constexpr int kPictureW = 800;
constexpr int kPictureH = 600;

// Before SDL_Init: unless the player chose a renderer through SDL's own
// variables (SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION), frames go
// through SDL's software renderer and the window system's shared-memory
// images, never through OpenGL (which without a GPU is a software rasteriser
// costing many times more).
void choosePresentPath();

// Opens the window (fullscreen or not, its size and the fullscreen scale as
// `settings` say) and returns the picture every screen draws into, or null
// with SDL's error set. The display keeps `settings` until closeDisplay():
// F11 and a mode the desktop refuses write what the window became into it.
// From here until closeDisplay(), losing the display ends the process at once
// with a message and status 1.
SDL_Surface* openDisplay(Settings* settings);
void closeDisplay();

// Shows the picture unless the window already shows exactly this frame.
// Other surfaces (tests' in-memory screens) are passed to SDL_Flip. In the
// browser the picture is only marked: showDueFrame() puts it on the canvas.
void presentFrame(SDL_Surface* picture);

#ifdef __EMSCRIPTEN__
// At the end of each animation frame: if a screen presented the picture
// during it, the rows that differ from the frame on show go to the canvas,
// in one call. The browser shows at most one picture a frame.
void showDueFrame();
#endif

// For every event a screen takes from the queue: F11 or Alt+Enter switches
// fullscreen, and an uncovered window gets its last frame again; both return
// true (the screen then ignores the event). Anything else returns false.
bool displayEvent(const SDL_Event* event);

// Switches fullscreen on or off, as F11 does, unless it already is (the
// options screen's switch). Without a window it does nothing.
void setFullscreen(bool on);

// After the settings changed the fullscreen scale or the window's size: the
// window takes its new size, or the fullscreen picture its new place, at
// once. A window too large for the desktop stays at the picture's size, and
// the settings then say so. Without a window it does nothing.
void applyDisplaySettings();

// SDL_GetMouseState in picture coordinates; a pointer on the black border
// reads as outside the picture (a coordinate below 0 or past its size).
Uint8 pictureMouseState(int* x, int* y);

// Where the picture goes on the screen: its top-left corner and the size it
// is scaled to.
struct Placement {
    int x;
    int y;
    int w;
    int h;

    bool operator==(const Placement&) const = default;
};

// The picture centred on a screen of w x h. Filling, it is as high as the
// screen, or as wide when the width runs out first, its aspect kept (a 1920 x
// 1080 screen shows it 1440 x 1080); otherwise it is scaled by the largest
// whole factor that fits. Never smaller than the picture itself.
Placement placePicture(int screenW, int screenH, bool fill);

// Copies the 16-bit picture onto the 16-bit screen into p's rectangle, by
// nearest neighbour: every picture pixel becomes a block of whole screen
// pixels, n or n + 1 wide (and high) for a factor between n and n + 1, the
// larger blocks spread evenly (at 1.8, four columns in five are doubled).
// The rest of the screen is left alone.
void scalePicture(const SDL_Surface* picture, SDL_Surface* screen, Placement p);

// A screen position to the picture pixel drawn there (below 0 or past the
// picture's size on the border).
void screenToPicture(Placement p, int* x, int* y);
