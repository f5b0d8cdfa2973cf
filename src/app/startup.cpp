#include "app/startup.h"

#include <cstdio>
#include <string>

bool initMediaLayer() {
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) >= 0) {
        return true;
    }
    // A machine without a sound device still plays, silently.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) >= 0) {
        printf("Son indisponible: %s\n", SDL_GetError());
        return true;
    }
    printf("Impossible d'initialiser sdl: %s\n", SDL_GetError());
    return false;
}

SDL_Surface* loadSheet(const char* path) {
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    SDL_Surface* loaded = SDL_LoadBMP_RW(file, 1);
    if (loaded == nullptr || SDL_GetVideoSurface() == nullptr) {
        return loaded;
    }
    // Blits from a sheet in the screen's own format are plain copies.
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    if (converted == nullptr) {
        return loaded;
    }
    SDL_FreeSurface(loaded);
    return converted;
}

bool loadSheets(Sheets* sheets) {
    const struct {
        SDL_Surface** slot;
        const char* path;
    } loads[] = {
        {&sheets->sprite_playeur, "img/spritec.bmp"}, {&sheets->sprite_item, "img/item.bmp"},
        {&sheets->sprite_fond, "img/fontc.bmp"},      {&sheets->sprite_objet, "img/objet.bmp"},
        {&sheets->sprite_hud, "img/hud.bmp"},         {&sheets->sprite_typo, "img/typo.bmp"},
        {&sheets->sprite_typo2, "img/typo2.bmp"},     {&sheets->sprite_info, "img/info.bmp"},
        {&sheets->sprite_btn, "img/btn.bmp"},         {&sheets->sprite_fondm, "img/fontcmenu.bmp"}};
    bool allLoaded = true;
    std::string lastError;
    for (const auto& load : loads) {
        *load.slot = loadSheet(load.path);
        if (*load.slot == nullptr) {
            allLoaded = false;
            // Kept now: a later load that works may leave another text in SDL.
            lastError = SDL_GetError();
        }
    }
    if (!allLoaded) {
        SDL_SetError("%s", lastError.c_str());
    }
    return allLoaded;
}

void freeSheets(Sheets* sheets) {
    SDL_Surface* all[] = {sheets->sprite_playeur, sheets->sprite_item, sheets->sprite_fond,
                          sheets->sprite_objet,   sheets->sprite_hud,  sheets->sprite_typo,
                          sheets->sprite_typo2,   sheets->sprite_info, sheets->sprite_btn,
                          sheets->sprite_fondm};
    for (SDL_Surface* sheet : all) {
        SDL_FreeSurface(sheet);
    }
    *sheets = Sheets{};
}
