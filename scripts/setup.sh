#!/usr/bin/env bash
# Installs what the build needs (only what is missing), then configures and
# builds the given preset. Quick on a second run: apt is skipped and make only
# rebuilds what changed. BREVALIS_GAME_ONLY=1 (play.sh) installs and builds
# only what a player needs: the game, its data and the question tool, without
# the tests and the benchmarks; a later full run builds them in the same tree.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
game_only="${BREVALIS_GAME_ONLY:-0}"

packages=(g++ cmake make pkg-config libsdl1.2-compat-dev zlib1g-dev libenet-dev)
if [ "$game_only" != 1 ]; then
  # The lobby server's TCP side: the page over HTTP(S), /metrics and games in
  # a browser on a WebSocket, through libwebsockets, TLS through OpenSSL. A
  # player's game needs neither.
  packages+=(libwebsockets-dev libssl-dev)
  # The unit tests and the benchmarks; curl and openssl for the server's
  # HTTP and TLS tests (requests by hand, a certificate made for the test).
  packages+=(libgtest-dev libbenchmark-dev curl openssl)
  # The home routers' test: network namespaces, their NAT, its probes, ping.
  packages+=(iproute2 nftables python3 iputils-ping)
fi
if [ "${BREVALIS_WITH_X:-0}" = 1 ]; then
  # The end-to-end tests run the game in a real X window and drive it.
  packages+=(xvfb xdotool x11-xserver-utils x11-utils x11-apps imagemagick python3)
  # The install and package tests check what an install and the .deb hold
  # (systemd for systemd-analyze, which reads the lobby server's unit).
  packages+=(dpkg-dev lintian desktop-file-utils appstream man-db file systemd)
fi
if [ "$preset" = web ] || [ "${BREVALIS_WITH_WEB:-0}" = 1 ]; then
  # The browser's build and its tests: emscripten (its own SDL 1.2), node,
  # chromium, and the Ogg Vorbis encoder the page's sounds are made with.
  packages+=(emscripten nodejs chromium python3 vorbis-tools)
fi
if [ "$preset" = fuzz ] || [ "${BREVALIS_WITH_FUZZ:-0}" = 1 ]; then
  # The fuzz targets: clang and its libFuzzer runtime.
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  # Any SDL 1.2 development package will do (see below).
  [ "$p" = libsdl1.2-compat-dev ] && pkg-config --exists sdl 2>/dev/null && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  # Older releases ship the SDL 1.2 API only as the classic library.
  if ! apt-cache show libsdl1.2-compat-dev >/dev/null 2>&1; then
    missing=("${missing[@]/libsdl1.2-compat-dev/libsdl1.2-dev}")
  fi
  # Older releases ship libFuzzer with clang itself.
  if ! apt-cache show libclang-rt-dev >/dev/null 2>&1; then
    kept=()
    for p in "${missing[@]}"; do [ "$p" = libclang-rt-dev ] || kept+=("$p"); done
    missing=("${kept[@]}")
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

if [ "$preset" = web ]; then
  # Debian's emcc finds its JavaScript helpers only in Debian's node modules.
  export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
  # The data the page preloads: the desktop build's game directory.
  [ -f build/release/CMakeCache.txt ] || cmake --preset release -DBUILD_TESTING=OFF >/dev/null
  cmake --build --preset release -j 2 --target assets
  # The page test may have pointed it at another build's data: this one's.
  emcmake cmake --preset web -DBREVALIS_WEB_DATA="$PWD/build/release/game" >/dev/null
  cmake --build --preset web -j 2
  exit 0
fi

cache="build/$preset/CMakeCache.txt"
if [ "$game_only" = 1 ]; then
  # A new tree leaves the tests out; one configured for them keeps them.
  [ -f "$cache" ] || cmake --preset "$preset" -DBUILD_TESTING=OFF >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" --target brevalis assets brevalis-questions
  exit 0
fi
if [ ! -f "$cache" ]; then
  cmake --preset "$preset" >/dev/null
elif grep -qx 'BUILD_TESTING:BOOL=OFF' "$cache"; then
  # Configured by play.sh or for the page's data: the tests are wanted now.
  cmake --preset "$preset" -DBUILD_TESTING=ON >/dev/null
fi
cmake --build --preset "$preset" -j "$(nproc)"
