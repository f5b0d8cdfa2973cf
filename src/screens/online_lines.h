#pragma once
// The player's line for the end of an online match: the network layer
// reports why as a code and its details (net/transport.h), and this table
// words each, the one place the player's sentences about online play live
// (the lobby server's reasons are worded beside their codes, meet/reasons.h).

#include <cstddef>

#include "net/transport.h"

constexpr std::size_t kLineMax = 160;  // bytes of one line, terminated

// The line for `report` in out (at most `size` bytes, terminated, cut if it
// must be); empty for LinkEnd::kNone.
void onlineLine(const LinkReport& report, char* out, std::size_t size);
