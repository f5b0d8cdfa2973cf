#pragma once
// The match start both sides build their first state from. The host reads
// its arena and its questions as it would offline, then sends them as level
// records and question records; both sides, the host too, then build the
// match from that packet alone, so they start from the same bytes even when
// the host's files hold something the packet cannot carry.

#include <cstdint>

#include "net/protocol.h"
#include "sim/records.h"

// The start for a match read offline into `m` (its level placed, its
// questions read): its obstacles and token as level records, then its
// questions as long as each is one the packet carries.
Start startFromMatch(const ma* m, std::uint32_t session, std::uint64_t seed, int inputDelay);

// The first state of a two-player match from a start that readPacket()
// accepted.
void matchFromStart(const Start& s, ma* out);
