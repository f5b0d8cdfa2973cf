#!/usr/bin/env bash
# How long two games take to meet through the lobby server from behind home
# routers (the network of tests/net/home_routers.sh, made and removed here):
# from the guest's start, the player's Enter on the code, to both sides
# playing, beside the least the round trips and the game's own waits allow.
# The round trips are measured with ping in the same network, in the same run.
#
#   scripts/measure_meet.sh [MEETINGS]   # 5 of each by default; as root
#
# The least time, counted in round trips to the server (S), to the other
# game (P) and through the relay (R: guest, server, host and back, about 2 S):
#   direct:  S  the guest's ENet connection to the server
#            S  its join, answered by the introduction to the host
#            kPunchLead (150 ms): the host's first datagram leaves first
#            P  the guest's ENet connection to the host
#            2P the hellos (guest, host, guest) and the host's match start
#   relayed by the server, asked (--relay): 2 S, then the same two hellos
#            and the start through the relay: 2 R
#   relayed behind a symmetric router: 2 S, kDirectWait (2000 ms) of trying
#            directly, then 2 R
# A side plays once the start is sent or received, at most a frame (16 ms)
# after its packets came: each of the six exchanges may cost a frame more.
set -euo pipefail
cd "$(dirname "$0")/.."
meetings=${1:-5}
source tests/net/home_routers.sh

why=$(routers_unavailable)
if [ -n "$why" ]; then
    echo "cannot make the home routers: $why" >&2
    exit 1
fi
[ -f build/release/CMakeCache.txt ] || scripts/setup.sh release > /dev/null
cmake --build --preset release --target meet_side brevalis-server -j 2 > /dev/null
MEET_SIDE=build/release/tests/net/meet_side
SERVER=build/release/brevalis-server

WORK=$(mktemp -d)
cleanup() {
    routers_down
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
routers_up

# The mean round trip in ms from a home to an address, over 20 pings.
rtt() {
    in_ns "$1" ping -q -n -c 20 -i 0.01 -W 1 "$2" | sed -n 's|^rtt [^=]*= [^/]*/\([^/]*\)/.*|\1|p'
}

# Ms from the guest's start to both sides playing, for one meeting's DIR.
both_playing() {
    local dir=$1 host_ms guest_ms
    host_ms=$(sed -n 's/^playing after \([0-9]*\) ms$/\1/p' "$dir/host.out")
    guest_ms=$(sed -n 's/^playing after \([0-9]*\) ms$/\1/p' "$dir/guest.out")
    [ -n "$host_ms" ] && [ -n "$guest_ms" ] || return 1
    local host_at=$(($(cat "$dir/host.start") + host_ms - $(cat "$dir/guest.start")))
    echo $((host_at > guest_ms ? host_at : guest_ms))
}

# One row: MEETINGS meetings between two homes; prints the median, the least
# and the most of those that played the expected WAY, beside the floor, and
# how many did not (their outputs go to stderr).
row() {
    local label=$1 host=$2 guest=$3 way=$4 floor=$5
    shift 5
    local k times=() ms failed=0
    for k in $(seq "$meetings"); do
        local dir=$WORK/$host-$guest-$way-$k
        meet "$MEET_SIDE" "$SERVER" "$dir" "$host" "$guest" 60 "$@"
        if grep -qx "way $way" "$dir/guest.out" 2> /dev/null && ms=$(both_playing "$dir"); then
            times+=("$ms")
        else
            failed=$((failed + 1))
            echo "$label: meeting $k did not play $way:" >&2
            tail -n +1 "$dir"/*.out >&2
        fi
    done
    local sorted=""
    [ ${#times[@]} -gt 0 ] && sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    printf '%-34s %8s %8s %8s %10s %8s\n' "$label" \
        "$(echo "$sorted" | sed -n "$(((${#times[@]} + 1) / 2))p")" \
        "$(echo "$sorted" | head -n 1)" "$(echo "$sorted" | tail -n 1)" "$floor" "$failed"
}

server_rtt=$(rtt h1 "$SERVER_IP")
peer_rtt=$(rtt h1 "$(wan_of 2)")
lan_rtt=$(rtt h1 192.168.1.3)
echo "round trips (ping, mean of 20): home to server $server_rtt ms, home to the other's" \
    "router $peer_rtt ms, across one home network $lan_rtt ms"
# The floors in ms, from the counts above.
floor() {
    awk -v s="$server_rtt" -v p="$1" -v wait="$2" -v relayed="$3" \
        'BEGIN { printf "%.1f", 2 * s + wait + (relayed ? 4 * s : 3 * p) }'
}
echo "ms from the guest's Enter to both sides playing, $meetings meetings each" \
    "(load $(cut -d ' ' -f 1 /proc/loadavg)):"
printf '%-34s %8s %8s %8s %10s %8s\n' "" median least most floor failed
row "direct, two cone routers" h1 h2 direct "$(floor "$peer_rtt" 150 0)"
row "direct, behind one router" h1 h1b direct "$(floor "$lan_rtt" 150 0)"
row "relayed, asked (--relay)" h1 h2 relayed "$(floor 0 0 1)" --relay
row "relayed, one symmetric router" h1 h3 relayed "$(floor 0 2000 1)"
