#!/usr/bin/env bash
# Installs and builds what the game needs (the game, its data and the
# question tool; the tests are ./test.sh's) and starts it. The game finds its
# data beside its binary, so it starts from the caller's directory: a relative
# path given on the command line (--questions mine) means what the player
# expects.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
(cd "$here" && BREVALIS_GAME_ONLY=1 scripts/setup.sh release)
exec "$here/build/release/brevalis" "$@"
