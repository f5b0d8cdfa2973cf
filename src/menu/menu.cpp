// Placeholder until the menu lands: returns at once.
#include "menu/menu.h"

int menu(SDL_Surface*, SDL_Surface*, SDL_Surface*, SDL_Surface*, SDL_Surface*, SDL_Surface*,
         SDL_Surface*, time_t, SDL_Surface*, SDL_Surface*, SDL_Surface*, SDL_Surface*) {
    return 0;
}
