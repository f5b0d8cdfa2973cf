#!/usr/bin/env bash
# Sets everything up and starts the game. The game finds its data beside its
# binary, so it starts from the caller's directory: a relative path given on
# the command line (--questions mine) means what the player expects.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
(cd "$here" && BREVALIS_GAME_ONLY=1 scripts/setup.sh release)
exec "$here/build/release/brevalis" "$@"
