#!/usr/bin/env bash
# The page played by touch in headless Chromium (tests/web/touch_test.py): a
# phone in landscape and upright, a tablet for two; the touch match's replay
# is played by the desktop binary. The pictures are kept in
# build/web/touch-test/.
# Usage: test_touch.sh DESKTOP_BINARY GAME_DIR
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/e2e/lib.sh" "$1" "$2"
shots="$root/build/web/touch-test"
source "$root/tests/web/build_site.sh"
python3 "$root/tests/web/touch_test.py" "$root/build/web/site" "$BIN" "$shots" || fail "the touch test failed"
echo PASS
