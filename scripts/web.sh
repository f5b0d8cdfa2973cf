#!/usr/bin/env bash
# Builds the browser's version (build/web/site) and serves it on
# http://127.0.0.1:${PORT:-8080}/. "build" only builds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh web
[ "${1:-serve}" = build ] && exit 0
echo "http://127.0.0.1:${PORT:-8080}/"
exec python3 -m http.server "${PORT:-8080}" --bind 127.0.0.1 --directory build/web/site
