#pragma once
// The one event loop every screen uses. It takes every pending event: the
// window's own (F11 and Alt+Enter, an uncovered window) go to the display, a
// window-close request raises the quit request (platform/quit.h), and every
// event but the window's own is then handed to the screen.

#include <SDL.h>

using EventTaker = void (*)(const SDL_Event* event, void* context);

// `take` may be null for a screen that only needs the quit request.
void takeEvents(EventTaker take, void* context);
