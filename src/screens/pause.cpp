#include "screens/pause.h"

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/quit.h"
#include "screens/interlude.h"

void pause(SDL_Surface* sprite_hud, SDL_Surface* screen) {
    keyInterludeSheets(sprite_hud);
    drawPanel(sprite_hud, screen);
    drawSmall("Pause", 370, 256, screen);
    drawSmall("appuyer sur espace pour reprendre", 252, 280, screen);
    presentFrame(screen);

    // The one frame stays up; only the space bar (pressed or released) or
    // closing the window ends the pause. Everything else is thrown away.
    SDL_Event event;
    while (clockWaitEvent(&event) != 0) {
        if (displayEvent(&event)) {
            continue;
        }
        if (event.type == SDL_QUIT) {
            requestQuit();
            return;
        }
        if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) &&
            event.key.keysym.sym == SDLK_SPACE) {
            return;
        }
    }
    // The wait failed: better to resume the match than to hang on a still frame.
}
