#pragma once
// Room codes: six characters of Crockford's base 32 (0-9 and A-Z without
// I, L, O, U), 30 bits drawn from the system's random source so a code says
// nothing about the rooms opened before it. Players read codes aloud and type
// them, so reading one forgives case and the look-alikes I, L (for 1) and O
// (for 0), as Crockford's decoding does.

#include <cstddef>
#include <cstdint>

#include "meet/message.h"

// Where a code's randomness comes from: fills `size` bytes, false when it
// cannot. The server uses systemRandom; tests hand in a fixed sequence.
struct RandomSource {
    bool (*fill)(void* context, std::uint8_t* out, std::size_t size);
    void* context;
};

// getrandom(2), falling back to /dev/urandom.
RandomSource systemRandom();

// Draws a code: false when the source fails.
bool drawRoomCode(RandomSource source, char code[kCodeLength]);

// The code as the lobby keeps it (upper case, look-alikes replaced), or false
// when a character is none of the alphabet's.
bool readRoomCode(const char typed[kCodeLength], char code[kCodeLength]);

// Whether what a player typed is a room code rather than an address: exactly
// kCodeLength characters of the alphabet or its look-alikes. A host name or
// an IP address has a dot or a colon, or another length; a host name of six
// such characters is given with its port ("salon1:27960").
bool isRoomCode(const char* typed);
