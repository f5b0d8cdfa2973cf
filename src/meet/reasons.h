#pragma once
// Why the lobby server turns a game down and why a room closes, each with
// every word it is known by: the server's log, its counts line, its /metrics
// label and the player's line. One row a reason, so a new reason is named
// everywhere at once; the server's tests check every row is whole.

#include "meet/message.h"

struct ReasonWords {
    const char* logged;   // the server's log: "refused 1.2.3.4:5: <logged>"
    const char* counted;  // the server's counts line
    const char* metric;   // /metrics' label: lower case and underscores
    const char* line;     // what the player reads
};

// Every reason the server sends, in the order of their codes.
inline constexpr Refusal kRefusals[] = {
    Refusal::kNoSuchRoom,   Refusal::kRoomTaken, Refusal::kVersion,   Refusal::kServerFull,
    Refusal::kTooManyTries, Refusal::kCrowded,   Refusal::kAlreadyIn, Refusal::kNoSeat,
};
inline constexpr Closing kClosings[] = {Closing::kHostLeft, Closing::kGuestLeft, Closing::kExpired};

// A reason's words; a code outside the table (kNone, a newer server's) gets
// a row of its own whose line still tells the player something.
const ReasonWords& refusalWords(Refusal why);
const ReasonWords& closingWords(Closing why);
