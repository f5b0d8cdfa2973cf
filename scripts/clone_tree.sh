#!/usr/bin/env bash
# Clones this tree as a newcomer gets it (no build/), with the changes not
# committed yet laid over it, so what is checked is the tree as it stands.
# Usage: scripts/clone_tree.sh DEST
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
dest=$1
git clone -q "$src" "$dest"
# Tracked files as they are now, and new files git would not ignore.
(cd "$src" && git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$dest" -xf -
