#!/usr/bin/env bash
# A player's first start: in a fresh clone of this tree, ./play.sh --version
# builds the game, its data and the question tool, prints the version and
# builds nothing else: no test, no benchmark, the tests left out of the
# configure. Usage: test_play.sh <source dir> <version>
set -u
SRC=$(realpath "$1")
WANT="Brevalis $2"
WORK=$(mktemp -d /tmp/brevalis-play.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A source tree from an archive has nothing to clone.
git -C "$SRC" rev-parse --git-dir > /dev/null 2>&1 || { echo "SKIP: $SRC is not a git tree"; exit 77; }
"$SRC/scripts/clone_tree.sh" "$WORK/clone" || fail "the clone failed"
cd "$WORK/clone" || fail "no clone"
[ ! -e build ] || fail "the clone holds a build/ already"
start=$(date +%s)
timeout 600 ./play.sh --version > "$WORK/out" 2>&1 || { cat "$WORK/out" >&2; fail "play.sh --version failed"; }
echo "play.sh --version took $(($(date +%s) - start)) s"
last=$(tail -n 1 "$WORK/out")
[ "$last" = "$WANT" ] || fail "play.sh --version ended on '$last', not '$WANT'"

build=build/release
for made in brevalis brevalis-questions game/.stamp game/img game/sound/test.wav game/lv/question; do
    [ -e "$build/$made" ] || fail "play.sh did not make $build/$made"
done
grep -qx 'BUILD_TESTING:BOOL=OFF' "$build/CMakeCache.txt" || fail "play.sh configured the tests"
# The programs built are the game, the question tool and the data's generator:
# none of the test suites, benchmarks or test helpers.
built=$(find "$build" -type f -perm -u+x ! -path '*/CMakeFiles/*' -printf '%P\n' | sort | tr '\n' ' ')
[ "$built" = "brevalis brevalis-questions gen_assets " ] || fail "play.sh built more: $built"
echo PASS
