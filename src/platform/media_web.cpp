// The browser's SDL at start-up (platform/media.h).

#include "platform/bmp565.h"
#include "platform/media.h"

Uint32 firstMediaSystems() {
    return SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;
}

SDL_Surface* loadSheet(const char* path) {
    // The sheets are in the picture's own 16 bits, in the game's memory.
    return loadBmp565(path);
}

void setWindowIcon() {}  // the page has its own

bool inPage() {
    return true;
}
