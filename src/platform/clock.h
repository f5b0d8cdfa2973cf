#pragma once
// The game's one source of time. Everything that paces the game (ticks, the
// match clock, interlude countdowns, the menu's frame rate) reads it here, so
// tests can swap in a virtual clock and play whole matches in a few seconds.

#include <cstdint>

using Millis = std::int64_t;

// Milliseconds on a monotonic clock, from an arbitrary origin.
Millis clockNow();

// Sleeps for ms milliseconds (nothing when ms <= 0). On the virtual clock the
// time jumps forward at once.
void clockSleep(Millis ms);

// Test seam: from now on time only moves when the game sleeps or waits.
// onAdvance, if given, is called after every step of virtual time with the new
// time, so a test can push scripted events at the moment they are due.
void clockUseVirtual(void (*onAdvance)(Millis now) = nullptr);
void clockUseReal();
