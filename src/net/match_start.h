#pragma once
// The match start both sides build their first state from. The host reads
// its arena and its questions as it would offline, then sends them as level
// records and question records; both sides, the host too, then build the
// match from that packet alone, so they start from the same bytes even when
// the host's files hold something the packet cannot carry.

#include <cstdint>

#include "net/protocol.h"
#include "sim/setup.h"

// The start for the host's setup (read from its files as an offline match
// is): its obstacles and token as level records, then its questions as long
// as each is one the packet carries.
Start startFromSetup(const MatchSetup& setup, std::uint32_t session, int inputDelay);

// The two-player setup a start that readPacket() accepted describes; both
// sides build their first state from it (sim/setup.h).
MatchSetup setupFromStart(const Start& s);
