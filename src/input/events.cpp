/*
 * Keeps the match's device record current and answers which request, if any, an event makes.
 * handleMatchEvent updates m->devices through recordEvent and has writeControlSets rebuild the
 * control sets; eventStep drains the queue through that path and carries out quit, leave and
 * pause. After a pause, resyncControls refreshes the record through deviceReader. The default
 * reader sees only gamepads that openPads has opened.
 */
#include "input/events.h"

#include <algorithm>
#include <cstring>

#include "platform/display.h"
#include "platform/quit.h"
#include "input/layout.h"
#include "screens/pause.h"

namespace {

SDL_Joystick* openedPads[kPadMax] = {};

// SDL's own state, fed through the same recording as events so the hat
// table and the stick's dead zone apply alike.
void readRealDevices(DeviceState* d) {
    // Brings SDL's stored device state up to date; the getters below read that state and do not
    // poll the devices themselves.
    SDL_PumpEvents();
    int count = 0;
    const Uint8* keys = SDL_GetKeyState(&count);
    // Cleared first so that symbols past count, or the whole table when SDL returns null, read as
    // released. The clamp keeps the copy inside d->keys.
    std::memset(d->keys, 0, sizeof d->keys);
    if (keys != nullptr) {
        std::memcpy(d->keys, keys, static_cast<std::size_t>(std::clamp(count, 0, int{SDLK_LAST})));
    }
    d->mouse = SDL_GetMouseState(nullptr, nullptr);
    for (int pad = 0; pad < kPadMax; ++pad) {
        SDL_Joystick* joystick = openedPads[pad];
        if (joystick == nullptr) {
            d->pads[pad] = PadState{};
            continue;
        }
        SDL_Event e{};
        const Uint8 which = static_cast<Uint8>(pad);
        if (SDL_JoystickNumHats(joystick) > 0) {
            // SDL_Event is a union whose type is also the first member of the event structs, so
            // assigning e.jhat or e.jaxis sets e.type for recordEvent too.
            e.jhat = SDL_JoyHatEvent{SDL_JOYHATMOTION, which, 0, SDL_JoystickGetHat(joystick, 0)};
            recordEvent(d, &e);
        }
        for (Uint8 axis = 0; axis < 2 && axis < SDL_JoystickNumAxes(joystick); ++axis) {
            e.jaxis = SDL_JoyAxisEvent{SDL_JOYAXISMOTION, which, axis,
                                       SDL_JoystickGetAxis(joystick, axis)};
            recordEvent(d, &e);
        }
        d->pads[pad].buttons = 0;
        // The mask has 32 bits, and shifting a Uint32 by 32 or more is undefined, so higher
        // buttons are ignored.
        const int buttons = std::min(SDL_JoystickNumButtons(joystick), 32);
        for (int b = 0; b < buttons; ++b) {
            if (SDL_JoystickGetButton(joystick, b) != 0) {
                d->pads[pad].buttons |= Uint32{1} << b;
            }
        }
    }
}

DeviceReader deviceReader = readRealDevices;

}  // namespace

MatchRequest handleMatchEvent(ma* m, const SDL_Event* event) {
    // Recorded before the switch, so the presses of Escape and p that return early below are
    // passed on as well.
    recordEvent(&m->devices, event);
    writeControlSets(m);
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
                return paused;
            case MatchRequest::kLeave:
                m->done = true;
                break;
            case MatchRequest::kPause: {
                const Millis start = clockNow();
                pause(sprite_hud, screen);
                paused += clockNow() - start;
                resyncControls(m);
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

int padsConnected() {
    return std::max(SDL_NumJoysticks(), 0);
}

int openPads() {
    const int count = padsConnected();
    for (int pad = 0; pad < kPadMax; ++pad) {
        // A missing pad or a failed open leaves null, which readRealDevices turns into a pad with
        // nothing held. The returned count can exceed kPadMax.
        openedPads[pad] = pad < count ? SDL_JoystickOpen(pad) : nullptr;
    }
    return count;
}

void closePads() {
    // Taken by reference so that the null lands in the array, and a second close or a later
    // reading skips the slot.
    for (SDL_Joystick*& joystick : openedPads) {
        if (joystick != nullptr) {
            SDL_JoystickClose(joystick);
            joystick = nullptr;
        }
    }
}

void controlsUseDevices(DeviceReader reader) {
    deviceReader = reader != nullptr ? reader : readRealDevices;
}

void resyncControls(ma* m) {
    // The reading has to come first, because writeControlSets works from the match's record.
    deviceReader(&m->devices);
    writeControlSets(m);
}
