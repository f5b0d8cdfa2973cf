#pragma once
// Where the game's data (img/, lv/, sound/) is found at start-up. Once found,
// the game moves into it, so every data path stays relative.

#include <string>

// The variable a player sets to run the game on data of their own.
constexpr const char* kDataDirVariable = "BREVALIS_DATA_DIR";

// The places that may hold the data, in the order they are tried.
struct DataPlaces {
    std::string variable;   // $BREVALIS_DATA_DIR; empty when unset
    std::string installed;  // the install's data directory, found from the binary
    std::string buildTree;  // the game directory beside the binary in a build tree
    std::string working;    // the working directory
};

struct DataSearch {
    std::string found;     // the first place holding the data; empty when none does
    std::string searched;  // every place tried, for the message when none does
};

// True when `dir` holds the game's data: its img/ and lv/ directories.
bool holdsGameData(const std::string& dir);

// Tries the places in order. A set variable is the only place tried: data
// the player pointed at is never silently swapped for another copy.
DataSearch findData(const DataPlaces& places, bool (*holdsData)(const std::string& dir));

// The places for a binary in `exeDir`, the variable's value (null when unset)
// and the working directory `cwd`.
DataPlaces dataPlaces(const char* variable, const std::string& exeDir, const std::string& cwd);

// Finds the data for this run and moves into it. When no place holds it,
// prints one line naming every place searched and returns false.
bool enterDataDir();
