#include "platform/touch.h"

namespace {

// A report fits the event's code: a mark in the high bits so no other user
// event is taken for one, then the fields, two bits each at most.
constexpr int kMark = 0x54430000;
constexpr int kMarkMask = 0x7fff0000;

int packed(const TouchReport& r) {
    return kMark | r.side | (r.stickX + 1) << 1 | (r.stickY + 1) << 3 | (r.strike ? 1 << 5 : 0) |
           (r.throwing ? 1 << 6 : 0) | static_cast<int>(r.action) << 7;
}

}  // namespace

SDL_Event touchEvent(const TouchReport& report) {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    event.user.code = packed(report);
    return event;
}

bool touchReportOf(const SDL_Event* event, TouchReport* report) {
    if (event->type != SDL_USEREVENT || (event->user.code & kMarkMask) != kMark ||
        (event->user.code & ~(kMarkMask | 0x1ff)) != 0) {
        return false;
    }
    const int code = event->user.code;
    const int x = (code >> 1 & 3) - 1;
    const int y = (code >> 3 & 3) - 1;
    if (x > 1 || y > 1) {
        return false;
    }
    report->side = code & 1;
    report->stickX = x;
    report->stickY = y;
    report->strike = (code >> 5 & 1) != 0;
    report->throwing = (code >> 6 & 1) != 0;
    report->action = static_cast<TouchAction>(code >> 7 & 3);
    return true;
}
