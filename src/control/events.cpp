/*
 * Drains SDL's event queue and turns key, hat and button events into control flags on the match,
 * where 0 means held and 1 means released. eventStep pulls the events, offers them to displayEvent
 * first and passes the rest to handleMatchEvent, which either updates flags or answers with a
 * request. eventStep then carries out that request: it ends the match, or runs the pause screen
 * and re-reads the keyboard afterwards. The keyboard writes joueurclavHBGD, while the hat and
 * buttons write joueurmanHBGD.
 */
#include "control/events.h"

#include "app/display.h"
#include "app/quit.h"
#include "interlude/pause.h"

namespace {

// The keyboard controls in flag order: up, down, left, right, attack 1, attack 2.
constexpr SDLKey kKeys[6] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_q, SDLK_w};

// The index in kKeys is also the index of the flag, so reordering one without the other would swap
// controls. Keys outside the table change nothing.
void handleKey(ma* m, const SDL_KeyboardEvent* key) {
    for (int c = 0; c < 6; ++c) {
        if (key->keysym.sym == kKeys[c]) {
            m->joueurclavHBGD[c] = key->type == SDL_KEYDOWN ? 0 : 1;
        }
    }
}

// Hat positions to the four direction flags; positions the table does not
// know (opposite directions together) leave them alone.
void handleHat(ma* m, Uint8 value) {
    const bool known = value == SDL_HAT_CENTERED || value == SDL_HAT_UP || value == SDL_HAT_RIGHT ||
                       value == SDL_HAT_RIGHTUP || value == SDL_HAT_DOWN ||
                       value == SDL_HAT_RIGHTDOWN || value == SDL_HAT_LEFT ||
                       value == SDL_HAT_LEFTUP || value == SDL_HAT_LEFTDOWN;
    if (!known) {
        return;
    }
    // Diagonals carry two bits: SDL_HAT_RIGHTUP puts the up and right flags at 0 and the down and
    // left flags at 1. The centre has no bits, so all four go to 1.
    m->joueurmanHBGD[kUp] = (value & SDL_HAT_UP) != 0 ? 0 : 1;
    m->joueurmanHBGD[kDown] = (value & SDL_HAT_DOWN) != 0 ? 0 : 1;
    m->joueurmanHBGD[kLeft] = (value & SDL_HAT_LEFT) != 0 ? 0 : 1;
    m->joueurmanHBGD[kRight] = (value & SDL_HAT_RIGHT) != 0 ? 0 : 1;
}

// Joystick button 1 or the left mouse button is attack 1; button 3 or the
// right mouse button is attack 2. Press presses, release releases.
void handleButton(ma* m, Uint8 button, Uint8 state) {
    const int flag = state == SDL_PRESSED ? 0 : 1;
    if (button == 1) {
        m->joueurmanHBGD[kAttack1] = flag;
    } else if (button == 3) {
        m->joueurmanHBGD[kAttack2] = flag;
    }
}

}  // namespace

MatchRequest handleMatchEvent(ma* m, const SDL_Event* event) {
    switch (event->type) {
        case SDL_QUIT:
            return MatchRequest::kQuit;
        case SDL_KEYDOWN:
            if (event->key.keysym.sym == SDLK_ESCAPE) {
                return MatchRequest::kLeave;
            }
            if (event->key.keysym.sym == SDLK_p) {
                return MatchRequest::kPause;
            }
            handleKey(m, &event->key);
            return MatchRequest::kNone;
        case SDL_KEYUP:
            handleKey(m, &event->key);
            return MatchRequest::kNone;
        case SDL_JOYHATMOTION:
            if (event->jhat.hat == 0) {
                handleHat(m, event->jhat.value);
            }
            return MatchRequest::kNone;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            handleButton(m, event->jbutton.button, event->jbutton.state);
            return MatchRequest::kNone;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            handleButton(m, event->button.button, event->button.state);
            return MatchRequest::kNone;
        default:
            return MatchRequest::kNone;
    }
}

Millis eventStep(ma* m, SDL_Surface* sprite_hud, SDL_Surface* screen) {
    Millis paused = 0;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (displayEvent(&event)) {
            continue;
        }
        switch (handleMatchEvent(m, &event)) {
            case MatchRequest::kQuit:
                requestQuit();
                m->done = true;
                // Returns at once and leaves later events in the queue, whereas Escape below keeps
                // draining it.
                return paused;
            case MatchRequest::kLeave:
                m->done = true;
                break;
            case MatchRequest::kPause: {
                const Millis start = clockNow();
                pause(sprite_hud, screen);
                // Added up rather than assigned, since one drain of the queue can meet several
                // pauses: 300 and then 200 give 500.
                paused += clockNow() - start;
                resyncKeyboard(m->joueurclavHBGD);
                if (quitRequested()) {
                    m->done = true;
                    return paused;
                }
                break;
            }
            case MatchRequest::kNone:
                break;
        }
    }
    return paused;
}

// SDL's key array is indexed by key symbol and is nonzero for a held key, the reverse of the
// flags: with q down, keys[SDLK_q] is 1 and joueurclavHBGD[4] becomes 0.
void readKeyboardSet(int* joueurclavHBGD, const Uint8* keys) {
    for (int c = 0; c < 6; ++c) {
        joueurclavHBGD[c] = keys[kKeys[c]] != 0 ? 0 : 1;
    }
}

void resyncKeyboard(int* joueurclavHBGD) {
    readKeyboardSet(joueurclavHBGD, SDL_GetKeyState(nullptr));
}
