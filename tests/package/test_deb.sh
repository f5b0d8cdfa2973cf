#!/usr/bin/env bash
# The Debian package: cpack builds it from the build tree, for the maintainer
# named in DEBFULLNAME and DEBEMAIL, and refuses to without one; it holds the
# binary, the whole game directory, the desktop entry, the icons, the
# metainfo, the manual pages, the licence and a changelog naming the
# maintainer, and the lobby server with its systemd unit, installed but not
# enabled; lintian finds no error nor warning; unpacked anywhere, its binary
# finds the data beside it, and the server runs as its manual page says.
# Usage: test_deb.sh <build dir> <game dir>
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

# The unit starts the packaged server; systemd reads it without a word (run
# on a copy naming the unpacked binary, which is not installed here); what
# its sandbox leaves open is only what a public UDP service needs.
check_unit() {
    local unit="$1/usr/lib/systemd/system/brevalis-server.service"
    # shellcheck disable=SC2016  # systemd expands the variable, not the shell
    grep -qxF 'ExecStart=/usr/games/brevalis-server $BREVALIS_SERVER_OPTIONS' "$unit" ||
        fail "the unit does not start /usr/games/brevalis-server: $(grep ExecStart= "$unit")"
    mkdir -p "$WORK/unit"
    sed "s|^ExecStart=/usr/games/|ExecStart=$1/usr/games/|" "$unit" > "$WORK/unit/brevalis-server.service"
    systemd-analyze verify --man=no "$WORK/unit/brevalis-server.service" > "$WORK/verify.log" 2>&1 &&
        [ ! -s "$WORK/verify.log" ] || { cat "$WORK/verify.log" >&2; fail "systemd-analyze verify"; }
    systemd-analyze security --offline=yes --threshold=20 "$WORK/unit/brevalis-server.service" \
        > "$WORK/security.log" 2>&1 || { cat "$WORK/security.log" >&2; fail "the unit's exposure is over 2.0"; }
    grep 'Overall exposure level' "$WORK/security.log"
    local open
    for open in $(sed -n 's/^✗ \([^ ]*\).*/\1/p' "$WORK/security.log"); do
        case $open in
            # It answers the internet on one IPv4 UDP port, wherever players are.
            'RestrictAddressFamilies=~AF_(INET|INET6)' | PrivateNetwork= | IPAddressDeny=) ;;
            # ProtectClock= lets it read the clock device; a root of its own would
            # have to hold its libraries.
            DeviceAllow= | RootDirectory=/RootImage=) ;;
            *) fail "the unit leaves open: $(grep -F "✗ $open" "$WORK/security.log")" ;;
        esac
    done
}

# The server as its manual page says: the version; port 0 takes a free port
# and names it; SIGUSR1 prints the counts and SIGTERM prints them and ends it
# with status 0; a port in use is status 1 with one line, a wrong option 2.
check_server() {
    local server=$1 version=${2%-*} port="" pid status
    [ "$("$server" --version)" = "brevalis-server $version" ] ||
        fail "brevalis-server --version: $("$server" --version 2>&1)"
    "$server" --port 0 --address 127.0.0.1 > "$WORK/server.out" 2> "$WORK/server.err" &
    pid=$!
    for _ in $(seq 50); do
        port=$(sed -n 's/^listening on UDP port \([0-9][0-9]*\)$/\1/p' "$WORK/server.out")
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] && [ "$port" -gt 0 ] || { kill "$pid"; fail "the server named no port: $(cat "$WORK/server.out")"; }
    "$server" --port "$port" --address 127.0.0.1 > /dev/null 2> "$WORK/busy.err"
    status=$?
    [ "$status" -eq 1 ] && [ "$(grep -c . "$WORK/busy.err")" -eq 1 ] ||
        { kill "$pid"; fail "a second server on port $port: status $status, $(cat "$WORK/busy.err")"; }
    kill -USR1 "$pid"
    for _ in $(seq 50); do
        grep -q '^counts: games 0 rooms 0 ' "$WORK/server.out" && break
        sleep 0.1
    done
    kill -TERM "$pid"
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "the server ended with status $status"
    [ "$(grep -c '^counts: ' "$WORK/server.out")" -eq 2 ] ||
        fail "not one counts line on SIGUSR1 and one at the end: $(cat "$WORK/server.out")"
    [ ! -s "$WORK/server.err" ] || fail "the server wrote errors: $(cat "$WORK/server.err")"
    "$server" --rooms 0 > /dev/null 2>&1
    status=$?
    [ "$status" -eq 2 ] || fail "a wrong option: status $status, expected 2"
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
    /usr/share/doc/brevalis/changelog.Debian.gz /usr/games/brevalis-server \
    /usr/share/man/man6/brevalis-server.6.gz /usr/lib/systemd/system/brevalis-server.service; do
    grep -qx "$f" "$WORK/contents" || fail "not in the package: $f"
done
if [ -x "$BUILD/brevalis-questions" ]; then
    for f in /usr/games/brevalis-questions /usr/share/man/man6/brevalis-questions.6.gz; do
        grep -qx "$f" "$WORK/contents" || fail "not in the package: $f"
    done
fi
grep -qx '/usr/share/metainfo/.*\.metainfo\.xml' "$WORK/contents" || fail "no metainfo in the package"
# The server's unit is there for whoever wants it: nothing in /etc enables it
# and no maintainer script runs that could.
grep '^/etc/' "$WORK/contents" && fail "the package writes to /etc"
scripts=$(dpkg-deb --ctrl-tarfile "$DEB" | tar -t | grep -E 'preinst|postinst|prerm|postrm')
[ -z "$scripts" ] || fail "the package has maintainer scripts: $scripts"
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

# The manual pages render without a warning.
for page in "$WORK"/root/usr/share/man/man6/*.6.gz; do
    man -l --warnings=all "$page" 2>&1 > /dev/null | grep . && fail "$page has warnings"
done

check_unit "$WORK/root"
check_server "$WORK/root/usr/games/brevalis-server" "$(dpkg-deb -f "$DEB" Version)"
echo "package: all checks passed"
