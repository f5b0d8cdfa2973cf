/*
 * Keeps one process-wide flag that stays raised until it is cleared.
 */
#include "platform/quit.h"

namespace {
bool quitting = false;
}

void requestQuit() {
    quitting = true;
}
bool quitRequested() {
    return quitting;
}
void clearQuitRequest() {
    quitting = false;
}
