#pragma once
// How this build's gamepads hand over their cross. A browser gives every
// gamepad in its standard mapping, with no hat and the cross as four buttons
// (input/devices.h); the desktop's SDL gives the hat.

#ifdef __EMSCRIPTEN__
constexpr bool kPadsInStandardMapping = true;
#else
constexpr bool kPadsInStandardMapping = false;
#endif
