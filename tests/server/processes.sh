# Sourced by the scripts that run the lobby server and its tools on
# 127.0.0.1 (tests/server/*.sh, scripts/measure_*relay.sh,
# scripts/measure_watch.sh): a scratch directory `work` and every process
# started into `pids`, both gone when the script ends however it ends, and
# what they read of the processes and of the tools' lines.

work=$(mktemp -d)
pids=()
stopStarted() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stopStarted EXIT

# The first capture of a sed expression (`s/.../\1/p`) in a file, waited for
# up to 10 s; empty when it never came.
awaitLine() {
  local file=$1 expression=$2 found=""
  for _ in $(seq 200); do
    found=$(sed -n "$expression" "$file" 2>/dev/null | head -1)
    [ -n "$found" ] && break
    sleep 0.05
  done
  echo "$found"
}

# Says what failed, with the end of the server's log ($work/server.log) when
# there is one, and ends the script.
fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/server.log" ]; then
    echo "--- server log (last lines)" >&2
    tail -n 20 "$work/server.log" >&2
  fi
  exit 1
}

# A process's resident memory in kB.
rssKb() {
  awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"
}

# The kernel's UDP receive-buffer drops so far, all sockets of the machine.
udpDrops() {
  awk '/^Udp:/ { if (names) { print $6; exit } names = 1 }' /proc/net/snmp
}

# The name=value figures of a tool's line, as shell variables with a prefix.
take() {
  local prefix=$1 line=$2 pair
  for pair in $line; do
    printf -v "${prefix}_${pair%%=*}" '%s' "${pair#*=}"
  done
}
