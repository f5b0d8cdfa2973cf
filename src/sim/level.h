#pragma once
// How an arena record is placed: type 99 (kTokenType) places the bonus token,
// any other type an obstacle drawn from that cell of the obstacle sheet, on
// the 11-column arena grid. Level files are read elsewhere
// (questions/match_files.h); the rules only place what was read.

#include "sim/records.h"

constexpr int kTokenType = 99;

// Places one record: the token for type 99, else an obstacle (none beyond the
// 66th).
void placeLevelRecord(ma* m, int type, int cell);
