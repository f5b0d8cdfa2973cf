#!/usr/bin/env bash
# Runs brevalis-server against each attack in scripts/attack/, every one in
# a network namespace of its own, bounded in time, and prints the figures
# each must hold beside the quiet server's. Needs root (for the namespace);
# without it every attack is skipped.
#
#   scripts/attack.sh [BIN_DIR] [ATTACK...]
#
# BIN_DIR holds brevalis-server and its load tools (default build/release);
# each ATTACK is a name in scripts/attack/ (default: all of them). Exits 77
# when nothing could run, 1 when an attack failed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export BREVALIS_BIN=$(cd "${1:-$here/../build/release}" && pwd)
shift || true

if [ "$(id -u)" != 0 ] || ! unshare -n true 2>/dev/null; then
  echo "SKIP: the attacks need root for a network namespace of their own"
  exit 77
fi

attacks=("$@")
if [ ${#attacks[@]} = 0 ]; then
  for script in "$here"/attack/*.sh; do
    [ "$(basename "$script")" = lib.sh ] || attacks+=("$(basename "$script" .sh)")
  done
fi

failed=0
for attack in "${attacks[@]}"; do
  echo "== $attack"
  if ! timeout 300 unshare -n bash "$here/attack/$attack.sh"; then
    echo "FAILED: $attack"
    failed=1
  fi
done
exit $failed
