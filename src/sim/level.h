#pragma once
// Level files: a plain run of 5-byte ASCII records "TT-CC", a two-digit type
// code and a two-digit cell of the 11-column arena grid. Type 99 places the
// bonus token; any other type places an obstacle drawn from that cell of the
// obstacle sheet.

#include <cstdio>

#include "sim/records.h"

constexpr int kTokenType = 99;

// Fills the obstacles and the token of a freshly initialised match. A file
// that cannot be opened gives an open arena; a trailing fragment shorter than a
// record and obstacles beyond the 66th are ignored.
void readLevel(ma* m, const char* name);

// The same from an open stream, up to its end.
void readLevelFrom(ma* m, FILE* pf);

// Places one record: the token for type 99, else an obstacle (none beyond the
// 66th).
void placeLevelRecord(ma* m, int type, int cell);

// The grid cell a level record placed at `dir`; the inverse of the placement.
int cellAt(const Box& dir);
