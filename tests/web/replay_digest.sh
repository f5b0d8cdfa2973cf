#!/usr/bin/env bash
# The browser's build keeps the desktop's rules: each recorded match, played
# headless by the rules built with emscripten and run under node, ends on the
# same scores, clock and digest as the desktop binary's.
# Usage: replay_digest.sh DESKTOP_BINARY REPLAY_DIR
set -euo pipefail
desktop="$1"
replays="$2"
cd "$(dirname "$0")/../.."
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
[ -f build/web/CMakeCache.txt ] || emcmake cmake --preset web >/dev/null
cmake --build --preset web -j 2 --target brevalis_replay_node >/dev/null
node=build/web/brevalis_replay_node.js
count=0
for replay in "$replays"/*.replay; do
  want=$("$desktop" --replay "$replay" --headless)
  got=$(node "$node" "$replay")
  if [ "$want" != "$got" ]; then
    echo "FAIL $(basename "$replay"): desktop and web differ"
    diff <(echo "$want") <(echo "$got") || true
    exit 1
  fi
  echo "ok $(basename "$replay"): $(echo "$got" | grep Empreinte)"
  count=$((count + 1))
done
[ "$count" -ge 3 ] || { echo "FAIL: only $count replays in $replays"; exit 1; }
# A damaged replay is refused alike: status 2 from both.
damaged=$(mktemp)
trap 'rm -f "$damaged"' EXIT
head -c 40 "$replays/two-players.replay" >"$damaged"
set +e
"$desktop" --replay "$damaged" --headless >/dev/null; want=$?
node "$node" "$damaged" >/dev/null; got=$?
set -e
[ "$want" = 2 ] && [ "$got" = 2 ] || { echo "FAIL damaged replay: desktop $want, web $got"; exit 1; }
echo "ok damaged replay refused by both"
