# Sourced by the page's tests after tests/e2e/lib.sh: builds the page as
# scripts/web.sh does, with the data of the build under test (a tree may hold
# the sanitizer build alone, and no release build), and makes a fresh folder
# for its pictures, $shots.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
(cd "$root" && emcmake cmake --preset web -DBREVALIS_WEB_DATA="$GAME_DIR" > /dev/null &&
    cmake --build --preset web -j 2 --target brevalis page > /dev/null) || fail "the web build failed"
rm -rf "$shots"
mkdir -p "$shots"
