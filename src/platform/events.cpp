/*
 * Drains SDL's queue, dropping whatever displayEvent() claims; a quit event raises the request and
 * still reaches the taker.
 */
#include "platform/events.h"

#include "platform/display.h"
#include "platform/quit.h"

void takeEvents(EventTaker take, void* context) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (displayEvent(&event)) {
            continue;
        }
        if (event.type == SDL_QUIT) {
            requestQuit();
        }
        if (take != nullptr) {
            take(&event, context);
        }
    }
}
