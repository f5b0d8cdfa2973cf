/*
 * Tells the time and sleeps, either on the steady clock or on a virtual one that advances only in
 * clockSleep. The virtual clock restarts from the same value each time it is chosen.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace {

bool virtualMode = false;
Millis virtualNow = 0;
void (*advanceHook)(Millis) = nullptr;

void advanceVirtual(Millis ms) {
    // Time moves before the hook runs, so clockNow() called inside it already gives the new time.
    virtualNow += ms;
    if (advanceHook != nullptr) {
        advanceHook(virtualNow);
    }
}

}  // namespace

Millis clockNow() {
    if (virtualMode) {
        return virtualNow;
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void clockSleep(Millis ms) {
    if (ms <= 0) {
        return;
    }
    if (virtualMode) {
        advanceVirtual(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void clockUseVirtual(void (*onAdvance)(Millis now)) {
    virtualMode = true;
    virtualNow = 1000000;
    advanceHook = onAdvance;
}

void clockUseReal() {
    virtualMode = false;
    advanceHook = nullptr;
}
