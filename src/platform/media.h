#pragma once
// What differs between the desktop's SDL and the browser's at start-up, one
// file a build (platform/media.cpp, platform/media_web.cpp): which systems
// the first SDL_Init asks for, how a sheet is read, the window's icon, and
// whether frames come from a page.

#include <SDL.h>

// The systems SDL_Init starts with: the browser's SDL reads gamepads only
// when SDL_Init asked for them (its SDL_InitSubSystem does nothing).
Uint32 firstMediaSystems();

// Loads one bitmap, or returns null with SDL's error set: on the desktop in
// the screen's 16 bits when the screen is open, in the page from the
// picture's own 16-bit form (the browser's SDL reads no BMP).
SDL_Surface* loadSheet(const char* path);

// The window's icon: the desktop's from img/ico.bmp, none in a page, which
// has its own.
void setWindowIcon();

// Whether the game runs in a browser's page, which shows nothing before its
// first animation frame.
bool inPage();
