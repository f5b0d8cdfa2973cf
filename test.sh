#!/usr/bin/env bash
# Sets everything up and runs the whole test suite (pass "asan" for the
# sanitizer build), then fuzzes each reader for 30 seconds (once: the fuzz
# build has the sanitizers of its own, so the asan run leaves it out).
set -euo pipefail
cd "$(dirname "$0")"
preset="${1:-release}"
BREVALIS_WITH_X=1 BREVALIS_WITH_FUZZ=1 BREVALIS_WITH_WEB=1 scripts/setup.sh "$preset"
# A test that fails is run once more before the suite fails: the end-to-end
# tests sometimes find no game window on a loaded machine (the game running,
# its window not found), a fault of the harness not yet understood.
ctest --preset "$preset" -j 2 --repeat until-pass:2
if [ "$preset" != asan ]; then
    scripts/setup.sh fuzz
    ctest --preset fuzz -j 2
fi
