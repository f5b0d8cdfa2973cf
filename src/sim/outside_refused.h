#pragma once
// Forced into every file of the rules by the build (CMakeLists.txt): a match
// is a function of its inputs, which replays, rollback and the browser rely
// on, so the rules open no file, read no clock, draw on no random numbers
// and print nothing. A use of any of these names does not compile; the
// headers that declare them come first so that they themselves still do.
// SDL is not on the rules' include path at all.

#include <cstdio>
#include <cstdlib>
#include <ctime>

#pragma GCC poison fopen freopen fread fwrite fclose fgetc fgets open read write
#pragma GCC poison time clock clock_gettime gettimeofday rand srand random getenv
#pragma GCC poison printf puts fprintf
