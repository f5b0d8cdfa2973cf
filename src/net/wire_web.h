#pragma once
// The page's wire (net/wire.h): no direct way, only the server that served
// the page.

#include "net/message_ring.h"

constexpr bool kPageLink = true;

struct Wire {
    int socket;    // emscripten's handle, 0 when none
    bool opened;   // the browser said the socket opened
    bool closed;   // it closed or failed: nothing more comes
    bool upTold;   // the link heard it opened
    bool endTold;  // the link heard it closed
    MessageRing ring;
};
