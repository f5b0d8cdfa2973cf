#pragma once
// A match's setup read from the player's files: the arena's level file and
// the questions its deck deals from the question file. Level files are a
// plain run of 5-byte ASCII records "TT-CC", a two-digit type code and a
// two-digit cell of the 11-column arena grid (sim/setup.h says what a record
// places).

#include <cstdint>
#include <cstdio>

#include "sim/setup.h"

// Adds the records of the level file `name` to the setup's arena. A file
// that cannot be opened gives an open arena; a trailing fragment shorter than
// a record and obstacles beyond the 66th are ignored.
void readArena(MatchSetup* setup, const char* name);

// The same from a file opened to be read (platform/files.h), up to its end.
void readArenaFrom(MatchSetup* setup, int fd);

// Reads the questions the setup's deck deals (seed and questionCount set)
// from the question file at `path`; a record the file does not hold is
// marked as not held.
void readSetupQuestions(MatchSetup* setup, const char* path);

// Everything an offline match or a host starts from: the level file, the
// question file (its size sets the deck) and the match seed.
MatchSetup setupFromFiles(int players, std::uint64_t seed, const char* level,
                          const char* questions);
