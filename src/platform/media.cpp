// The desktop's SDL at start-up (platform/media.h).

#include "platform/media.h"

namespace {

bool sameFormat(const SDL_PixelFormat* a, const SDL_PixelFormat* b) {
    return a->BitsPerPixel == b->BitsPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask &&
           a->Bmask == b->Bmask && a->Amask == b->Amask && a->palette == nullptr;
}

}  // namespace

Uint32 firstMediaSystems() {
    return SDL_INIT_VIDEO;  // gamepads and sound once the first frame is up
}

SDL_Surface* loadSheet(const char* path) {
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    SDL_Surface* loaded = SDL_LoadBMP_RW(file, 1);
    const SDL_Surface* screen = SDL_GetVideoSurface();
    if (loaded == nullptr || screen == nullptr || sameFormat(loaded->format, screen->format) ||
        loaded->format->Amask != 0) {  // keyed by alpha: kept as it is
        return loaded;                 // the shipped sheets are already in the screen's 16 bits
    }
    // Blits from a sheet in the screen's own format are plain copies.
    SDL_Surface* converted = SDL_ConvertSurface(loaded, screen->format, SDL_SWSURFACE);
    if (converted == nullptr) {
        return loaded;
    }
    SDL_FreeSurface(loaded);
    return converted;
}

void setWindowIcon() {
    SDL_Surface* image = loadSheet("img/ico.bmp");
    if (image != nullptr) {  // the game runs fine without an icon
        SDL_SetColorKey(image, SDL_SRCCOLORKEY, SDL_MapRGB(image->format, 255, 0, 255));
        SDL_WM_SetIcon(image, nullptr);
        SDL_FreeSurface(image);  // the window keeps a copy of its own
    }
}

bool inPage() {
    return false;
}
