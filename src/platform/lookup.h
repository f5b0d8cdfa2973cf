#pragma once
// A host's name looked up without holding a frame: the system's resolver
// (getaddrinfo, which may wait seconds on a slow network) runs on a worker
// thread, and the frame only asks whether the answer came. Someone who stops
// waiting forgets the look-up; the worker drops it once it is done. The
// resolver can be replaced, so that tests answer late, or never, on purpose.
// The desktop's alone: the page reaches its server by the page's own address.

#include <cstdint>

// Looks `name` up, blocking: its IPv4 address in network order, false when
// it has none.
using Resolver = bool (*)(const char* name, std::uint32_t* host);

// The system's: getaddrinfo for IPv4, then the name read as a number.
bool systemResolver(const char* name, std::uint32_t* host);

// The resolver look-ups started from now on use; null puts the system's back.
void useResolver(Resolver resolver);

// A name read as an IPv4 number, without asking anyone.
bool readIpNumber(const char* name, std::uint32_t* host);

enum class LookupState : std::uint8_t {
    kWaiting,
    kFound,
    kNotFound,  // no address, or no thread to look it up on
};

struct NameLookup;  // the asker's and the worker's, freed by the last of them

// Starts looking `name` up; never null.
NameLookup* lookupStart(const char* name);

// What came of it so far; *host is set once kFound.
LookupState lookupPoll(const NameLookup* lookup, std::uint32_t* host);

// The asker no longer waits; safe on null.
void lookupForget(NameLookup* lookup);
