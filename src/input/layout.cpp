#include "input/layout.h"

#include <iterator>

#include "platform/touch.h"

namespace {

// Two people on one keyboard. Every key sits at the same place on QWERTY and
// AZERTY keyboards, so the left player's E S D F (and not W A S D or Z Q S D)
// and the modifiers at each end of the bottom rows, which keyboards never
// leave out of a chord of held keys.
constexpr KeyBinding kSharedKeys[] = {
    {SDLK_e, 0, kButtonUp},        {SDLK_d, 0, kButtonDown},       {SDLK_s, 0, kButtonLeft},
    {SDLK_f, 0, kButtonRight},     {SDLK_LCTRL, 0, kButtonStrike}, {SDLK_LSHIFT, 0, kButtonThrow},
    {SDLK_UP, 1, kButtonUp},       {SDLK_DOWN, 1, kButtonDown},    {SDLK_LEFT, 1, kButtonLeft},
    {SDLK_RIGHT, 1, kButtonRight}, {SDLK_RCTRL, 1, kButtonStrike}, {SDLK_RSHIFT, 1, kButtonThrow},
};

// The keyboard is player 1's alone: the arrows with q and w as always, and
// the right-hand keys of the shared layout as well.
constexpr KeyBinding kPlayer1Keys[] = {
    {SDLK_UP, 1, kButtonUp},        {SDLK_DOWN, 1, kButtonDown},    {SDLK_LEFT, 1, kButtonLeft},
    {SDLK_RIGHT, 1, kButtonRight},  {SDLK_q, 1, kButtonStrike},     {SDLK_w, 1, kButtonThrow},
    {SDLK_RCTRL, 1, kButtonStrike}, {SDLK_RSHIFT, 1, kButtonThrow},
};

constexpr Uint8 kKnownHats[] = {SDL_HAT_CENTERED, SDL_HAT_UP,     SDL_HAT_RIGHT,
                                SDL_HAT_RIGHTUP,  SDL_HAT_DOWN,   SDL_HAT_RIGHTDOWN,
                                SDL_HAT_LEFT,     SDL_HAT_LEFTUP, SDL_HAT_LEFTDOWN};

bool knownHat(Uint8 value) {
    for (const Uint8 known : kKnownHats) {
        if (value == known) {
            return true;
        }
    }
    return false;
}

void setButton(Uint32* buttons, int button, bool down) {
    if (button < 0 || button >= 32) {
        return;
    }
    const Uint32 bit = Uint32{1} << button;
    *buttons = down ? (*buttons | bit) : (*buttons & ~bit);
}

void recordPadEvent(DeviceState* d, const SDL_Event* event) {
    switch (event->type) {
        case SDL_JOYHATMOTION:
            if (event->jhat.which < kPadMax && event->jhat.hat == 0 &&
                knownHat(event->jhat.value)) {
                d->pads[event->jhat.which].hat = event->jhat.value;
            }
            return;
        case SDL_JOYAXISMOTION:
            if (event->jaxis.which < kPadMax) {
                PadState* pad = &d->pads[event->jaxis.which];
                if (event->jaxis.axis == 0) {
                    pad->stickX = stickStep(pad->stickX, event->jaxis.value);
                } else if (event->jaxis.axis == 1) {
                    pad->stickY = stickStep(pad->stickY, event->jaxis.value);
                }
            }
            return;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (event->jbutton.which < kPadMax) {
                setButton(&d->pads[event->jbutton.which].buttons, event->jbutton.button,
                          event->jbutton.state == SDL_PRESSED);
            }
            return;
        default:
            return;
    }
}

// The hat as the standard mapping's cross buttons hold it.
Uint8 crossHat(Uint32 buttons) {
    constexpr Uint8 kCross[] = {SDL_HAT_UP, SDL_HAT_DOWN, SDL_HAT_LEFT, SDL_HAT_RIGHT};
    Uint8 hat = SDL_HAT_CENTERED;
    for (int b = 0; b < 4; ++b) {
        if ((buttons >> (kCrossFirstButton + b) & 1) != 0) {
            hat |= kCross[b];
        }
    }
    return hat;
}

std::uint8_t heldIf(bool held, Button b) {
    return held ? b : 0;
}

static_assert(kTouchSetMax == kTouchSides, "a set of touch controls for each half");

// The touch controls: one place where a touch report becomes device state,
// the same record a gamepad's events write; buttons 1 and 3 as a gamepad's.
void recordTouch(DeviceState* d, const TouchReport& report) {
    PadState* set = &d->touch[report.side];
    set->stickX = report.stickX;
    set->stickY = report.stickY;
    set->buttons = (report.strike ? 1u << 1 : 0u) | (report.throwing ? 1u << 3 : 0u);
}

std::uint8_t padHolds(const PadState* pad, bool crossOnButtons) {
    const Uint8 hat = pad->hat | (crossOnButtons ? crossHat(pad->buttons) : SDL_HAT_CENTERED);
    std::uint8_t held = heldIf((hat & SDL_HAT_UP) != 0 || pad->stickY < 0, kButtonUp) |
                        heldIf((hat & SDL_HAT_DOWN) != 0 || pad->stickY > 0, kButtonDown) |
                        heldIf((hat & SDL_HAT_LEFT) != 0 || pad->stickX < 0, kButtonLeft) |
                        heldIf((hat & SDL_HAT_RIGHT) != 0 || pad->stickX > 0, kButtonRight);
    for (const int button : {1, 3}) {
        held |= heldIf((pad->buttons >> button & 1) != 0, clickButton(button));
    }
    return held;
}

std::uint8_t mouseHolds(Uint8 mouse) {
    std::uint8_t held = 0;
    for (const int button : {1, 3}) {
        held |= heldIf((mouse & SDL_BUTTON(button)) != 0, clickButton(button));
    }
    return held;
}

}  // namespace

Layout chooseLayout(ControlLayout chosen, int nbplay, int pads) {
    if (nbplay == 1) {
        return Layout::kSolo;
    }
    switch (chosen) {
        case ControlLayout::kSharedKeyboard:
            return Layout::kShared;
        case ControlLayout::kGamepad:
            return Layout::kClassic;
        case ControlLayout::kAuto:
        default:
            return pads > 0 ? Layout::kClassic : Layout::kShared;
    }
}

const KeyBinding* layoutKeys(Layout layout, int* count) {
    if (layout == Layout::kShared) {
        *count = static_cast<int>(std::size(kSharedKeys));
        return kSharedKeys;
    }
    *count = static_cast<int>(std::size(kPlayer1Keys));
    return kPlayer1Keys;
}

Binding keyBinding(Layout layout, SDLKey sym) {
    int count = 0;
    const KeyBinding* keys = layoutKeys(layout, &count);
    for (int k = 0; k < count; ++k) {
        if (keys[k].sym == sym) {
            return Binding{keys[k].player, keys[k].button};
        }
    }
    return Binding{kNobody, Button{}};
}

int padPlayer(Layout layout, int pad) {
    if (pad < 0 || pad >= kPadMax) {
        return kNobody;
    }
    // Alone, the human is player 1 whatever gamepad they pick up; with two
    // players the first gamepad is player 0's and the second player 1's.
    return layout == Layout::kSolo ? 1 : pad;
}

int touchPlayer(Layout layout, int side) {
    if (side < 0 || side >= kTouchSetMax) {
        return kNobody;
    }
    return layout == Layout::kSolo ? 1 : side;
}

int mousePlayer(Layout layout) {
    // The mouse stays out of the shared layout: it lies under the right-hand
    // player's hand, and a stray click would strike for the other fighter.
    return layout == Layout::kClassic ? 0 : kNobody;
}

Button clickButton(int button) {
    return button == 1 ? kButtonStrike : button == 3 ? kButtonThrow : Button{};
}

int stickStep(int held, int value) {
    if (value >= kStickPress || (held > 0 && value >= kStickRelease)) {
        return 1;
    }
    if (value <= -kStickPress || (held < 0 && value <= -kStickRelease)) {
        return -1;
    }
    return 0;
}

void recordEvent(DeviceState* d, const SDL_Event* event) {
    switch (event->type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (event->key.keysym.sym >= 0 && event->key.keysym.sym < SDLK_LAST) {
                d->keys[event->key.keysym.sym] = event->type == SDL_KEYDOWN ? 1 : 0;
            }
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event->button.button >= 1 && event->button.button <= 8) {
                const Uint8 bit = static_cast<Uint8>(SDL_BUTTON(event->button.button));
                d->mouse = event->button.state == SDL_PRESSED ? static_cast<Uint8>(d->mouse | bit)
                                                              : static_cast<Uint8>(d->mouse & ~bit);
            }
            return;
        default: {
            TouchReport touch;
            if (touchReportOf(event, &touch)) {
                recordTouch(d, touch);
                return;
            }
            recordPadEvent(d, event);
            return;
        }
    }
}

std::uint8_t heldButtons(Layout layout, const DeviceState* d, int player) {
    std::uint8_t held = 0;
    int count = 0;
    const KeyBinding* keys = layoutKeys(layout, &count);
    for (int k = 0; k < count; ++k) {
        held |= heldIf(keys[k].player == player && d->keys[keys[k].sym] != 0, keys[k].button);
    }
    for (int pad = 0; pad < kPadMax; ++pad) {
        if (padPlayer(layout, pad) == player) {
            held |= padHolds(&d->pads[pad], d->crossOnButtons);
        }
    }
    for (int side = 0; side < kTouchSetMax; ++side) {
        if (touchPlayer(layout, side) == player) {
            held |= padHolds(&d->touch[side], false);
        }
    }
    if (mousePlayer(layout) == player) {
        held |= mouseHolds(d->mouse);
    }
    return held;
}

const char* layoutName(Layout layout) {
    switch (layout) {
        case Layout::kShared:
            return "clavier partage";
        case Layout::kClassic:
            return "manette et clavier";
        case Layout::kSolo:
        default:
            return "clavier ou manette";
    }
}
