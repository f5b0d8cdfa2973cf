# shellcheck shell=bash
# Home routers on one machine, in network namespaces: sourced by
# tests/net/routers.sh and scripts/measure_meet.sh.
#
#   homes h1 192.168.1.2, h1b .3 ── r1, WAN 198.51.100.6  ──┐
#   home h2 192.168.1.2 ─────────── r2, WAN 198.51.100.10 ──┼── net: lobby server 203.0.113.10
#   home h3 10.0.0.2 ────────────── r3, WAN 198.51.100.14 ──┘   (routes between its links)
#
# r1 and r2 keep a game's port when they can (plain masquerade: a game's
# mapping is the same towards every address, as a cone router's is); r3 picks
# a new random port for every destination (a symmetric router). A router lets
# in from its WAN only what answers something sent out. Homes h1 and h2 have
# the same address on their own networks, as many homes do, so a game that
# tried the other's own-network address across the internet would find
# itself. Between two homes behind different routers lie three hops (the
# sender's router, net, the other's router): a first packet sent with a TTL
# of 2 dies in net and the other router never sees it.
#
# Nothing here touches the root namespace's interfaces: every link is made
# inside the namespaces, no default route leads out of them, and the lobby
# server's address lives on net's loopback. Every name carries the prefix and
# the process id of the run (brvrt-PID-...), so runs side by side never
# collide and a run that died is cleaned by the next one.

ROUTERS_PREFIX=brvrt
ROUTERS_RUN="$ROUTERS_PREFIX-$$"
SERVER_IP=203.0.113.10
NAMESPACES=(net r1 r2 r3 h1 h1b h2 h3)

# The namespace of a role in this run.
ns_of() {
    echo "$ROUTERS_RUN-$1"
}

# Ends what runs inside a role's namespace.
end_in_ns() {
    end_in "$(ns_of "$1")"
}

# Runs a command inside a role's namespace.
in_ns() {
    local role=$1
    shift
    ip netns exec "$(ns_of "$role")" "$@"
}

# Why namespaces cannot be made here, or nothing when they can.
routers_unavailable() {
    [ "$(id -u)" -eq 0 ] || { echo "not root: network namespaces need root"; return; }
    command -v ip > /dev/null || { echo "no ip command (iproute2)"; return; }
    command -v nft > /dev/null || { echo "no nft command (nftables)"; return; }
    local probe="$ROUTERS_PREFIX-$$-probe"
    if ! ip netns add "$probe" 2> /dev/null; then
        echo "ip netns add fails"
        return
    fi
    if ! ip netns exec "$probe" nft add table ip probe 2> /dev/null; then
        echo "nft cannot make a table inside a namespace"
    fi
    ip netns del "$probe"
}

# Ends what runs inside a namespace.
end_in() {
    local pid
    for pid in $(ip netns pids "$1" 2> /dev/null); do
        kill -9 "$pid" 2> /dev/null
    done
}

# Ends what runs inside a namespace, then deletes it (and so its links and
# its rules).
remove_ns() {
    end_in "$1"
    ip netns del "$1" 2> /dev/null
}

# Namespaces left by runs of this prefix whose process is gone.
remove_leftovers() {
    local name pid
    for name in $(ip netns list | awk '{print $1}' | grep "^$ROUTERS_PREFIX-[0-9]*-"); do
        pid=${name#"$ROUTERS_PREFIX"-}
        pid=${pid%%-*}
        kill -0 "$pid" 2> /dev/null || remove_ns "$name"
    done
}

routers_down() {
    local role
    for role in "${NAMESPACES[@]}"; do
        remove_ns "$(ns_of "$role")"
    done
}

# Router n with its WAN link to net (198.51.100.4n+1 on net's side, 4n+2 on
# the router's), its LAN bridge at LAN.1/24 and its masquerade: "cone" or
# "symmetric".
add_router() {
    local n=$1 kind=$2 lan=$3
    local net router
    net=$(ns_of net)
    router=$(ns_of "r$n")
    local outer=198.51.100.$((4 * n + 1)) inner=198.51.100.$((4 * n + 2))
    ip link add name "up$n" netns "$net" type veth peer name wan netns "$router" || return 1
    ip -n "$net" addr add "$outer/30" dev "up$n"
    ip -n "$net" link set dev "up$n" up
    ip -n "$router" addr add "$inner/30" dev wan
    ip -n "$router" link set dev wan up
    ip -n "$router" route add default via "$outer"
    ip -n "$router" link add name lan type bridge
    ip -n "$router" addr add "$lan.1/24" dev lan
    ip -n "$router" link set dev lan up
    ip netns exec "$router" sysctl -qw net.ipv4.ip_forward=1
    local ports=""
    [ "$kind" = symmetric ] && ports=random
    ip netns exec "$router" nft -f - << EOF || return 1
table ip home {
    chain out {
        type nat hook postrouting priority srcnat; policy accept;
        oifname "wan" masquerade $ports
    }
    chain through {
        type filter hook forward priority filter; policy accept;
        iifname "wan" ct state established,related accept
        iifname "wan" drop
    }
}
EOF
}

# A home on router n's LAN: its link eth0 at ADDRESS/24, its default route
# through the router.
add_home() {
    local role=$1 n=$2 address=$3
    local home router
    home=$(ns_of "$role")
    router=$(ns_of "r$n")
    ip link add name eth0 netns "$home" type veth peer name "$role" netns "$router" || return 1
    ip -n "$router" link set dev "$role" master lan
    ip -n "$router" link set dev "$role" up
    ip -n "$home" addr add "$address/24" dev eth0
    ip -n "$home" link set dev eth0 up
    ip -n "$home" route add default via "${address%.*}.1"
}

# Makes the whole network; false (with the namespaces removed) when a step
# fails.
routers_up() {
    local role
    remove_leftovers
    for role in "${NAMESPACES[@]}"; do
        ip netns add "$(ns_of "$role")" || { routers_down; return 1; }
        ip -n "$(ns_of "$role")" link set dev lo up
    done
    ip -n "$(ns_of net)" addr add "$SERVER_IP/32" dev lo
    in_ns net sysctl -qw net.ipv4.ip_forward=1
    add_router 1 cone 192.168.1 &&
        add_router 2 cone 192.168.1 &&
        add_router 3 symmetric 10.0.0 &&
        add_home h1 1 192.168.1.2 &&
        add_home h1b 1 192.168.1.3 &&
        add_home h2 2 192.168.1.2 &&
        add_home h3 3 10.0.0.2 ||
        { routers_down; return 1; }
}

# The address a router shows the internet.
wan_of() {
    echo "198.51.100.$((4 * $1 + 2))"
}

# Waits up to $1 seconds for a line matching the pattern $2 in the file $3,
# and no longer than the process $4 lives, when given.
wait_line() {
    local until=$((SECONDS + $1))
    until grep -qE "$2" "$3" 2> /dev/null; do
        [ "$SECONDS" -ge "$until" ] && return 1
        if [ -n "${4:-}" ] && ! kill -0 "$4" 2> /dev/null; then
            grep -qE "$2" "$3" 2> /dev/null
            return
        fi
        sleep 0.05
    done
}

# One meeting through the lobby server in net: meet_side hosts from one home,
# another joins its code from another home, both play TICKS ticks (further
# arguments go to both sides). Leaves in DIR the outputs (server.out,
# host.out, guest.out), the sides' exit statuses (host.rc, guest.rc), when
# each was started in ms since the epoch (host.start, guest.start) and the
# room's code (code). Every program runs under timeout; the server is stopped
# by SIGTERM once both sides are done, so its counts end server.out.
#
#   meet MEET_SIDE SERVER DIR HOST_HOME GUEST_HOME TICKS [OPTION...]
meet() {
    local meet_side=$1 server=$2 dir=$3 host=$4 guest=$5 ticks=$6
    shift 6
    mkdir -p "$dir"
    # Twice the match's time on a loaded machine, and the meeting's.
    local limit=$((20 + ticks / 30))
    timeout $((2 * limit + 10)) ip netns exec "$(ns_of net)" "$server" --address "$SERVER_IP" \
        > "$dir/server.out" 2>&1 &
    local server_pid=$!
    local lobby rc
    if wait_line 5 '^listening on UDP port' "$dir/server.out" "$server_pid"; then
        lobby=$SERVER_IP:$(sed -n 's/^listening on UDP port \([0-9]*\)$/\1/p' "$dir/server.out")
        date +%s%3N > "$dir/host.start"
        timeout "$limit" ip netns exec "$(ns_of "$host")" "$meet_side" --server "$lobby" --host \
            --ticks "$ticks" "$@" > "$dir/host.out" 2>&1 &
        local host_pid=$!
        if wait_line 10 '^code [0-9A-Z]{6}$' "$dir/host.out" "$host_pid"; then
            sed -n 's/^code \([0-9A-Z]*\)$/\1/p' "$dir/host.out" | head -n 1 > "$dir/code"
            date +%s%3N > "$dir/guest.start"
            timeout "$limit" ip netns exec "$(ns_of "$guest")" "$meet_side" --server "$lobby" \
                --join "$(cat "$dir/code")" --ticks "$ticks" "$@" > "$dir/guest.out" 2>&1 || rc=$?
            echo "${rc:-0}" > "$dir/guest.rc"
        else
            kill "$host_pid" 2> /dev/null
        fi
        rc=0
        wait "$host_pid" || rc=$?
        echo "$rc" > "$dir/host.rc"
    fi
    kill -TERM "$server_pid" 2> /dev/null
    wait "$server_pid" || true
}
