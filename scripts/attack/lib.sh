# Sourced by each attack in scripts/attack/: the attack runs in a network
# namespace of its own (scripts/attack.sh starts it under `unshare -n`), where
# the loopback interface carries as many source addresses as the attack
# needs, from the documentation ranges. Nothing here can reach a real
# network: the namespace has no other interface.
#
# Gives: `work` and `pids` (tests/server/processes.sh), `addresses`,
# `startServer`, `metric`, `figure` and `holds`.

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/server/processes.sh"

bin=${BREVALIS_BIN:?BREVALIS_BIN names the folder of brevalis-server and its tools}
name=$(basename "$0" .sh)

# The namespace's loopback up, and only then: never outside a namespace.
[ "$(readlink /proc/self/ns/net)" != "$(readlink /proc/1/ns/net)" ] ||
  fail "an attack runs only in a namespace of its own (scripts/attack.sh)"
ip link set lo up

# `addresses N` puts N source addresses on the loopback, spread over the
# /24s 203.0.113, 198.51.100 and 192.0.2 (at most 250 a /24), and lists them
# in the array `from`, each once.
addresses() {
  local count=$1 k net
  local nets=(203.0.113 198.51.100 192.0.2)
  from=()
  for ((k = 0; k < count; ++k)); do
    net=${nets[$((k % 3))]}
    from+=("$net.$((k / 3 + 2))")
  done
  [ "$count" -le 750 ] || fail "at most 750 addresses"
  for address in "${from[@]}"; do
    echo "address add $address/32 dev lo"
  done | ip -batch -
}

# Starts brevalis-server on every address of the namespace, port 0, with the
# given options, bounded to `serverSeconds` (default 120); sets `port`,
# `server` (its process id) and its log in $work/server.log.
startServer() {
  timeout "${serverSeconds:-120}" "$bin/brevalis-server" --port 0 "$@" >"$work/server.log" 2>"$work/server.err" &
  pids+=("$!")
  port=$(awaitLine "$work/server.log" 's/^listening on UDP port //p')
  [ -n "$port" ] || fail "the server did not start"
  server=$(pgrep -P "${pids[-1]}")
  [ -n "$server" ] || fail "no server under its timeout"
}

# A value of the server's /metrics (the sum over its labels when given a
# name only, or one line's when given `name{label="x"}`).
metric() {
  curl -s --max-time 5 "http://127.0.0.1:$port/metrics" |
    awk -v want="$1" '
      index($1, want) == 1 && (length($1) == length(want) || substr($1, length(want) + 1, 1) == "{") {
        sum += $2; found = 1
      }
      END { if (found) print sum; else print 0 }'
}

# One figure of the attack, as the line the note quotes.
figure() {
  printf 'figure %s: %s = %s\n' "$name" "$1" "$2"
}

# `holds "what" EXPRESSION...`: the expression (a `test`) must hold, else
# the attack fails with `what`.
holds() {
  local what=$1
  shift
  if test "$@"; then
    echo "holds $name: $what"
  else
    fail "$what ($*)"
  fi
}
