#include <cstdio>

#include "app/run.h"

int main(int argc, char** argv) {
    // The game's messages are lines for whoever reads its output as it runs (a
    // launcher's log, a test): each goes out whole as it is printed, even into
    // a pipe or a file.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const int status = runGame(argc, argv);
    fflush(stdout);
    return status;
}
