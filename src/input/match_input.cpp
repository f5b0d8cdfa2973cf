#include "input/match_input.h"

#include <algorithm>

#include "input/layout.h"
#include "platform/touch.h"

namespace {

SDL_Joystick* openedPads[kPadMax] = {};

// Keeps the buttons this event pressed; the tick adds what is held at it.
// Keeping all that an event leaves held would count a key let go after a
// tick for one tick more, but only when another event came before its
// release: two keys let go together would stop a tick apart.
void gather(MatchInput* in) {
    for (int p = 0; p < 2; ++p) {
        const std::uint8_t now = buttonsHeld(in, p);
        in->sinceTick[p] |= static_cast<std::uint8_t>(now & ~in->held[p]);
        in->held[p] = now;
    }
}

// The touch controls' pause, resume and leave act once, on their report,
// for the player of the half that asked.
void takeTouchAction(MatchInput* in, const SDL_Event* event) {
    TouchReport touch;
    if (!touchReportOf(event, &touch)) {
        return;
    }
    std::uint8_t* buttons = &in->sinceTick[touchPlayer(in->layout, touch.side)];
    switch (touch.action) {
        case TouchAction::kPause:
            *buttons |= kButtonPause;
            break;
        case TouchAction::kResume:
            *buttons |= kButtonResume;
            break;
        case TouchAction::kLeave:
            in->leave = true;
            break;
        case TouchAction::kNone:
        default:
            break;
    }
}

}  // namespace

void startMatchInput(MatchInput* in, Layout layout) {
    *in = MatchInput{};
    in->layout = layout;
    in->devices.crossOnButtons = kPadsInStandardMapping;
    in->keyboardPlayer = 1;  // every layout gives player 1 the keyboard
}

void takeMatchEvent(MatchInput* in, const SDL_Event* event) {
    recordEvent(&in->devices, event);
    takeTouchAction(in, event);
    const bool down = event->type == SDL_KEYDOWN;
    if (down || event->type == SDL_KEYUP) {
        // p and the space bar act on their events, not on being held: every
        // press of p pauses, and the space bar resumes going down or up.
        std::uint8_t* keyboard = &in->sinceTick[in->keyboardPlayer];
        switch (event->key.keysym.sym) {
            case SDLK_ESCAPE:
                in->leave = in->leave || down;
                break;
            case SDLK_p:
                *keyboard |= down ? kButtonPause : 0;
                break;
            case SDLK_SPACE:
                *keyboard |= kButtonResume;
                break;
            default:
                break;
        }
    }
    gather(in);
}

std::uint8_t buttonsHeld(const MatchInput* in, int player) {
    return heldButtons(in->layout, &in->devices, player);
}

TickInput nextTickInput(MatchInput* in) {
    TickInput tick{};
    for (int p = 0; p < 2; ++p) {
        tick.buttons[p] = static_cast<std::uint8_t>(in->sinceTick[p] | buttonsHeld(in, p));
        in->sinceTick[p] = 0;
    }
    return tick;
}

void keepTickInput(MatchInput* in, TickInput tick) {
    for (int p = 0; p < 2; ++p) {
        in->sinceTick[p] |= tick.buttons[p];
    }
}

int padsConnected() {
    // A browser's SDL counts every slot of the page's gamepad list, and
    // Chromium lists four empty ones: a gamepad is a slot with a name.
    int count = 0;
    for (int pad = 0; pad < SDL_NumJoysticks(); ++pad) {
        count += SDL_JoystickName(pad) != nullptr ? 1 : 0;
    }
    return count;
}

int openPads() {
    const int slots = std::max(SDL_NumJoysticks(), 0);
    for (int pad = 0; pad < kPadMax; ++pad) {
        openedPads[pad] = pad < slots ? SDL_JoystickOpen(pad) : nullptr;
    }
    return padsConnected();
}

void closePads() {
    for (SDL_Joystick*& joystick : openedPads) {
        if (joystick != nullptr) {
            SDL_JoystickClose(joystick);
            joystick = nullptr;
        }
    }
}
