#!/usr/bin/env bash
# The Debian package: cpack builds it from the build tree, for the maintainer
# named in DEBFULLNAME and DEBEMAIL, and refuses to without one; it holds the
# binary, the whole game directory, the desktop entry, the icons, the
# metainfo, the manual page, the licence and a changelog naming the
# maintainer; lintian finds no error nor warning; unpacked anywhere, its
# binary finds the data beside it. Usage: test_deb.sh <build dir> <game dir>
set -u
BUILD=$(realpath "$1")
GAME_DIR=$(realpath "$2")
WORK=$(mktemp -d /tmp/brevalis-deb.XXXXXX)
# On the sanitizer build, leaks at exit would be SDL's (see e2e/lib.sh).
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

env -u DEBEMAIL -u DEBFULLNAME cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/none" \
    > "$WORK/cpack.log" 2>&1 && fail "cpack made a package without a maintainer"
grep -q 'needs a maintainer' "$WORK/cpack.log" && grep -q DEBFULLNAME "$WORK/cpack.log" ||
    { cat "$WORK/cpack.log" >&2; fail "cpack did not say how to name the maintainer"; }
MAINTAINER="Paquet d'essai <essai@brevalis.invalid>"
DEBFULLNAME="Paquet d'essai" DEBEMAIL=essai@brevalis.invalid \
    cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK" > "$WORK/cpack.log" 2>&1 ||
    { cat "$WORK/cpack.log" >&2; fail "cpack failed"; }
debs=("$WORK"/brevalis_*.deb)
DEB=${debs[0]}
[ -f "$DEB" ] || fail "no package was written"

dpkg-deb -c "$DEB" | awk '{print $NF}' | sed 's|^\./|/|' > "$WORK/contents"
for f in /usr/games/brevalis /usr/share/applications/brevalis.desktop \
    /usr/share/man/man6/brevalis.6.gz /usr/share/doc/brevalis/copyright \
    /usr/share/doc/brevalis/changelog.Debian.gz; do
    grep -qx "$f" "$WORK/contents" || fail "not in the package: $f"
done
if [ -x "$BUILD/brevalis-questions" ]; then
    for f in /usr/games/brevalis-questions /usr/share/man/man6/brevalis-questions.6.gz; do
        grep -qx "$f" "$WORK/contents" || fail "not in the package: $f"
    done
fi
grep -qx '/usr/share/metainfo/.*\.metainfo\.xml' "$WORK/contents" || fail "no metainfo in the package"
for size in 32 48 64 128 256; do
    grep -qx "/usr/share/icons/hicolor/${size}x${size}/apps/brevalis.png" "$WORK/contents" ||
        fail "no ${size}x${size} icon in the package"
done
(cd "$GAME_DIR" && find . -type f ! -name .stamp | sed 's|^\.|/usr/share/games/brevalis|') |
    while read -r f; do
        grep -qxF "$f" "$WORK/contents" || fail "game data missing from the package: $f"
    done || exit 1

depends=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $depends"
[[ $depends == *libsdl1.2* && $depends == *libstdc++6* ]] ||
    fail "the dependencies do not name SDL 1.2 and the C++ library: $depends"
[ "$(dpkg-deb -f "$DEB" Section)" = games ] || fail "not in the games section"
[ "$(dpkg-deb -f "$DEB" Maintainer)" = "$MAINTAINER" ] ||
    fail "the maintainer is $(dpkg-deb -f "$DEB" Maintainer)"
[ -z "$(dpkg-deb -f "$DEB" Homepage)" ] || fail "a home page the game does not have"

lintian --fail-on error,warning "$DEB" 2>&1 | grep -v 'running with root privileges' | tee "$WORK/lintian.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports an error or a warning"

# Unpacked somewhere else than /, the binary still finds the data it ships
# with, and the desktop entry starts that binary.
dpkg-deb -x "$DEB" "$WORK/root"
doc="$WORK/root/usr/share/doc/brevalis"
zcat "$doc/changelog.Debian.gz" | grep -q "^ -- $MAINTAINER  " ||
    fail "the changelog does not name the maintainer: $(zcat "$doc/changelog.Debian.gz")"
grep -qx 'License: GPL-3+' "$doc/copyright" || fail "the copyright file names no GPL-3+"
exec_line=$(sed -n 's/^Exec=//p' "$WORK/root/usr/share/applications/brevalis.desktop")
[ "$exec_line" = /usr/games/brevalis ] || fail "the desktop entry runs '$exec_line'"
(cd / && exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$WORK/root$exec_line" > "$WORK/out" 2>&1) &
pid=$!
sleep 1
kill -0 "$pid" 2> /dev/null || { cat "$WORK/out" >&2; fail "the packaged game did not start"; }
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the packaged game ended with status $status"
echo "package: all checks passed"
