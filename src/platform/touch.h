#pragma once
// The page's touch controls: a stick and two buttons for each half of the
// screen. The page reports what a half's controls hold as an event of their
// own (an SDL user event, platform/touch_web.cpp), which the match's input
// records as it records a gamepad (input/layout.h), so replays and online
// matches see touch as any other device. The match tells the page which
// controls to show; the desktop shows none (platform/touch.cpp).

#include <SDL.h>

constexpr int kTouchSides = 2;  // the left half's controls, then the right half's

// What a report asks for once, as it arrives, beside what it holds.
enum class TouchAction : int { kNone = 0, kPause = 1, kResume = 2, kLeave = 3 };

struct TouchReport {
    int side;    // 0 the left half, 1 the right half
    int stickX;  // -1 left, 0 centre, 1 right
    int stickY;  // -1 up, 0 centre, 1 down
    bool strike;
    bool throwing;
    TouchAction action;
};

// A report as the event the page pushes, and back. touchReportOf is false for
// any other event, and for one whose fields are out of range.
SDL_Event touchEvent(const TouchReport& report);
bool touchReportOf(const SDL_Event* event, TouchReport* report);

// What the controls show: nothing (menus, watching, replays), the stick and
// buttons, the quiz's answers as well, or the pause's way back and way out.
enum class TouchScene : int { kNone = 0, kPlay = 1, kQuiz = 2, kPause = 3 };

// players 1: one set of controls over the whole screen; 2: one for each half.
void touchShow(TouchScene scene, int players);
