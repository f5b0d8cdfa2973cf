#pragma once
// The player's files: where they go, and how they are written and read.
// Settings, replays, levels and question files all go through here, and
// none of this touches SDL, so the question tool shares it.

#include <cstddef>
#include <string>
#include <vector>

// A path under one of the XDG base directories: `leaf` under the value of
// `variable` when it is absolute (relative values are to be ignored), else
// under $HOME/`homeFallback`. Empty when neither place is known. The values
// are passed in, so tests need not touch the environment.
std::string xdgPath(const char* variableValue, const char* home, const char* homeFallback,
                    const char* leaf);

// The same, reading the variable and HOME from the environment.
std::string xdgPathFromEnv(const char* variable, const char* homeFallback, const char* leaf);

// Writes `size` bytes to `path` as one piece: a temporary file beside it,
// flushed to the disk, then renamed over it, so a crash or a full disk never
// leaves half a file. Creates the directories up to it. False with errno set
// when it fails; the old file, if any, is then untouched.
bool writeAtomically(const char* path, const void* bytes, std::size_t size);

// Reads the whole file at `path` into `out`; false when it cannot be opened
// or a read fails.
bool readWholeFile(const char* path, std::vector<unsigned char>* out);

// A file opened to be read with plain POSIX calls, which allocate nothing
// (a question is read in the middle of a match): its descriptor, or -1 with
// errno set when it cannot be opened.
int openToRead(const char* path);

// Reads up to `size` bytes from where the file stands, as many calls as it
// takes: the count read, short only at the file's end, or -1 when a read fails.
long readAtMost(int fd, void* out, std::size_t size);

// Closes what openToRead() opened; nothing for -1.
void closeRead(int fd);
