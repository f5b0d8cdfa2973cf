#pragma once
// The real match for the network tests: an arena with obstacles and the
// token and a question file of four questions, read the way the host reads
// them offline, sent through the packet codec, and built again from the
// start as both sides build it.

#include <cstdint>
#include <vector>

#include "net/protocol.h"
#include "sim/setup.h"

// The host's setup as read offline from the arena below and the question
// file, its deck dealt from `seed`, and the match it builds.
MatchSetup hostSetup(std::uint64_t seed);
ma hostMatch(std::uint64_t seed);

// Its start, written and read back as the guest receives it.
Start sentStart(const MatchSetup& host, int inputDelay);

// The first state both sides play from.
ma onlineFirstState(std::uint64_t seed);

// A player's random inputs without pause or resume: the match keeps moving
// to its quizzes.
std::vector<std::uint8_t> fighterScript(std::uint64_t seed, std::uint32_t ticks);
