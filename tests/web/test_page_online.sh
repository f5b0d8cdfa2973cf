#!/usr/bin/env bash
# The page online against the desktop game and against itself, through
# brevalis-server on 127.0.0.1 serving the page (tests/web/page_online.py):
# the desktop's windows in an Xvfb of the test's own, the pages in headless
# Chromium. The pictures are kept in build/web/page-online/.
# Usage: test_page_online.sh DESKTOP_BINARY GAME_DIR SERVER_BINARY MEET_SIDE
set -u
# Three desktop windows side by side for the watching scenario.
XVFB_SCREEN=2460x640x24
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/e2e/lib.sh" "$1" "$2"
SERVER_BIN=$(realpath "$3")
MEET_SIDE=$(realpath "$4")
shots="$root/build/web/page-online"
source "$root/tests/web/build_site.sh"
start_x
python3 "$root/tests/web/page_online.py" "$BIN" "$GAME_DIR" "$SERVER_BIN" "$root/build/web/site" \
    "$shots" "$MEET_SIDE" || fail "the page online failed"
echo PASS
