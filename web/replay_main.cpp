// The rules alone, built for node: `node brevalis_replay_node.js FILE` plays a
// replay headless and prints what the desktop's `--replay FILE --headless`
// prints, so the two builds can be held to the same digest.

#include <cstdio>

#include "app/replay_cli.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        puts("usage: brevalis_replay_node FICHIER");
        return 2;
    }
    const int status = replayHeadless(argv[1]);
    fflush(stdout);
    return status;
}
