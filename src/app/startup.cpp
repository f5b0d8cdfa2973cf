#include "app/startup.h"

#include <cstdio>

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
    return SDL_LoadBMP_RW(file, 1);
}

bool loadSheets(Sheets* sheets) {
    sheets->sprite_playeur = loadSheet("img/spritec.bmp");
    sheets->sprite_item = loadSheet("img/item.bmp");
    sheets->sprite_fond = loadSheet("img/fontc.bmp");
    sheets->sprite_objet = loadSheet("img/objet.bmp");
    sheets->sprite_hud = loadSheet("img/hud.bmp");
    sheets->sprite_typo = loadSheet("img/typo.bmp");
    sheets->sprite_typo2 = loadSheet("img/typo2.bmp");
    sheets->sprite_info = loadSheet("img/info.bmp");
    sheets->sprite_btn = loadSheet("img/btn.bmp");
    sheets->sprite_fondm = loadSheet("img/fontcmenu.bmp");
    return sheets->sprite_playeur != nullptr && sheets->sprite_item != nullptr &&
           sheets->sprite_fond != nullptr && sheets->sprite_objet != nullptr &&
           sheets->sprite_hud != nullptr && sheets->sprite_typo != nullptr &&
           sheets->sprite_typo2 != nullptr && sheets->sprite_info != nullptr &&
           sheets->sprite_btn != nullptr && sheets->sprite_fondm != nullptr;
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
