#!/usr/bin/env bash
# Two games meet through the lobby server from behind home routers, each in
# network namespaces of its own (tests/net/home_routers.sh draws the network),
# and play a match of a few seconds:
#
#   - behind two routers that keep a game's port, they punch through and play
#     directly: the server relays none of their packets;
#   - when one router picks a new port for every destination, they cannot,
#     and play through the server's relay;
#   - behind one router, they meet on their own network: with no hairpin on
#     the router, only the other's own-network address can reach it.
#
# Each time both sides must end on the same tick and digest, and the server
# must have seen each game at its router's address (the router really stood
# in between). First the network itself is checked: the ports each kind of
# router gives, and that a first packet with a TTL of 2 dies before the other
# router, as the games' first packets must.
#
# Needs root, ip netns and nft: without them the test fails and says why.
#
#   routers.sh MEET_SIDE BREVALIS_SERVER
set -u
MEET_SIDE=$1
SERVER=$2
TICKS=300
source "$(dirname "$0")/home_routers.sh"
WORK=$(mktemp -d)

cleanup() {
    routers_down
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*"
    local out
    for out in $(find "$WORK" -name '*.out' | sort); do
        echo "== ${out#"$WORK"/}"
        cat "$out"
    done
    exit 1
}

why=$(routers_unavailable)
[ -z "$why" ] || fail "cannot make the home routers: $why"
command -v python3 > /dev/null || fail "no python3 to check the routers with"
routers_up || fail "cannot make the home routers"

# Each datagram a UDP port receives, as "FROM_IP FROM_PORT", after a line
# "bound" once it listens; it stops after $4 seconds without one.
listen() {
    in_ns "$1" timeout 60 python3 -c '
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((sys.argv[1], int(sys.argv[2])))
s.settimeout(float(sys.argv[3]))
print("bound", flush=True)
try:
    while True:
        _, at = s.recvfrom(64)
        print(at[0], at[1], flush=True)
except socket.timeout:
    pass
' "$2" "$3" "$4"
}

# One datagram from port $2 with TTL $3 to each ADDRESS:PORT that follows.
send_from() {
    local role=$1
    shift
    in_ns "$role" timeout 30 python3 -c '
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("0.0.0.0", int(sys.argv[1])))
s.setsockopt(socket.IPPROTO_IP, socket.IP_TTL, int(sys.argv[2]))
for to in sys.argv[3:]:
    host, port = to.split(":")
    s.sendto(b"?", (host, int(port)))
' "$@"
}

check_routers() {
    local dir=$WORK/routers probe senders=()
    mkdir -p "$dir"
    listen net "$SERVER_IP" 5000 30 > "$dir/a.out" &
    listen net "$SERVER_IP" 5001 30 > "$dir/b.out" &
    listen r2 "$(wan_of 2)" 6000 30 > "$dir/ttl2.out" &
    listen r2 "$(wan_of 2)" 6001 30 > "$dir/ttl3.out" &
    for probe in a b ttl2 ttl3; do
        wait_line 20 '^bound$' "$dir/$probe.out" || fail "a probe could not listen"
    done
    send_from h1 40001 64 "$SERVER_IP:5000" "$SERVER_IP:5001" &
    senders+=($!)
    send_from h3 40003 64 "$SERVER_IP:5000" "$SERVER_IP:5001" &
    senders+=($!)
    send_from h1 40002 2 "$(wan_of 2):6000" &
    senders+=($!)
    send_from h1 40004 3 "$(wan_of 2):6001" &
    senders+=($!)
    wait "${senders[@]}"
    for probe in a b; do
        wait_line 10 "^$(wan_of 1) " "$dir/$probe.out"
        wait_line 10 "^$(wan_of 3) " "$dir/$probe.out"
    done
    wait_line 10 "^$(wan_of 1) " "$dir/ttl3.out"
    # What the TTL 2 datagram would have taken to arrive, had it been let through.
    sleep 0.5
    end_in_ns net
    end_in_ns r2
    wait 2> /dev/null
    local cone sym_a sym_b
    cone="$(wan_of 1) 40001"
    [ "$(grep -c "^$cone$" "$dir/a.out")" = 1 ] && [ "$(grep -c "^$cone$" "$dir/b.out")" = 1 ] ||
        fail "r1 should show h1's port 40001 to every address"
    sym_a=$(sed -n "s/^$(wan_of 3) //p" "$dir/a.out")
    sym_b=$(sed -n "s/^$(wan_of 3) //p" "$dir/b.out")
    [ -n "$sym_a" ] && [ -n "$sym_b" ] && [ "$sym_a" != "$sym_b" ] ||
        fail "r3 should show h3 on a new port to each address (saw '$sym_a' and '$sym_b')"
    [ "$(cat "$dir/ttl2.out")" = bound ] || fail "a datagram with TTL 2 from h1 reached r2"
    grep -q "^$(wan_of 1) 40004$" "$dir/ttl3.out" ||
        fail "a datagram with TTL 3 from h1 should reach r2 (three hops away)"
}

# The server's count of relayed packets, from its last counts line.
relayed_packets() {
    grep '^counts:' "$1" | tail -n 1 | sed -En 's/.* relayed (packets )?([0-9]+) .*/\2/p'
}

# A match between two homes: WAY is how both sides must say they play
# (direct or relayed).
play() {
    local name=$1 host=$2 host_router=$3 guest=$4 guest_router=$5 way=$6
    local dir=$WORK/$name
    meet "$MEET_SIDE" "$SERVER" "$dir" "$host" "$guest" "$TICKS"
    [ -s "$dir/code" ] || fail "$name: the host never had a room"
    local code side
    code=$(cat "$dir/code")
    for side in host guest; do
        [ "$(cat "$dir/$side.rc" 2> /dev/null)" = 0 ] ||
            fail "$name: the $side ended with status $(cat "$dir/$side.rc" 2> /dev/null)"
        grep -qx "way $way" "$dir/$side.out" || fail "$name: the $side did not play $way"
    done
    local ends
    ends=$(grep -h '^end ' "$dir/host.out" "$dir/guest.out" | sort | uniq -c)
    [ "$(echo "$ends" | wc -l)" = 1 ] && echo "$ends" | grep -qE "^ *2 end $TICKS [0-9A-Za-z]+$" ||
        fail "$name: the sides did not end on one tick and one digest: $ends"
    grep -q "^room $code opened by $(wan_of "$host_router"):" "$dir/server.out" ||
        fail "$name: the server did not see the host at r$host_router's address"
    grep -q "^room $code joined by $(wan_of "$guest_router"):" "$dir/server.out" ||
        fail "$name: the server did not see the guest at r$guest_router's address"
    local other=direct
    [ "$way" = direct ] && other=relayed
    # A server that counts rooms by their way logs each room's way too.
    if grep -q '^counts:.* rooms direct ' "$dir/server.out"; then
        grep -qx "room $code $way" "$dir/server.out" || fail "$name: the server did not log the room $way"
    fi
    ! grep -qx "room $code $other" "$dir/server.out" || fail "$name: the server logged the room $other"
    local relayed
    relayed=$(relayed_packets "$dir/server.out")
    [ -n "$relayed" ] || fail "$name: no counts from the server"
    if [ "$way" = direct ]; then
        [ "$relayed" = 0 ] || fail "$name: the server relayed $relayed packets"
    else
        [ "$relayed" -gt 0 ] || fail "$name: the server relayed nothing"
    fi
    echo "$name: $way, $(grep -h '^playing after' "$dir/host.out" "$dir/guest.out" | paste -sd ' ')," \
        "$(grep -h '^stalls' "$dir/host.out" "$dir/guest.out" | paste -sd ' '), $relayed relayed"
}

check_routers
play two_cone_routers h1 1 h2 2 direct
play one_symmetric_router h1 1 h3 3 relayed
play one_router h1 1 h1b 1 direct
echo "PASS"
