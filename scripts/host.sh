#!/usr/bin/env bash
# Everything a club needs on one machine, in one command: builds the page
# and the lobby server, then runs the server with the page on its port
# (27961 unless --port is given), UDP for desktop games, TCP for browsers,
# and prints the addresses to open on this network. Any option goes to the
# server: --cert FILE --key FILE for HTTPS, --games-per-address N, ...
#
#   scripts/host.sh [brevalis-server options]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh build > /dev/null
[ -f build/release/CMakeCache.txt ] || scripts/setup.sh release > /dev/null
cmake --build --preset release --target brevalis-server -j 2 > /dev/null

port=27961
scheme=http
args=("$@")
for ((k = 0; k < ${#args[@]}; k++)); do
    case "${args[k]}" in
        --port) port="${args[k + 1]:-$port}" ;;
        --cert) scheme=https ;;
    esac
done
echo "Brevalis on this machine: open one of these in a browser, or give the"
echo "desktop game --server ADDRESS:$port"
for address in $(hostname -I 2> /dev/null) 127.0.0.1; do
    case "$address" in *:*) continue ;; esac    # IPv4 only, as the server
    echo "  $scheme://$address:$port/"
done
exec build/release/brevalis-server --site build/web/site "$@"
