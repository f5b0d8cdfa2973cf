#!/usr/bin/env bash
# Builds the browser's version (build/web/site), with the .gz of its big
# files beside them, and serves it on http://127.0.0.1:${PORT:-8080}/.
# "build" only builds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh web
# Each file worth compressing gets its .gz beside it, the same bytes from one
# build to the next (-n): brevalis-server --site sends it to a browser that
# takes gzip, as its libwebsockets compresses nothing on the fly.
find build/web/site -name '*.gz' -delete
find build/web/site -type f \( -name '*.wasm' -o -name '*.js' -o -name '*.data' -o -name '*.html' \
  -o -name '*.txt' -o -name '*.bmp' \) -exec gzip -9 -k -n {} +
[ "${1:-serve}" = build ] && exit 0
echo "http://127.0.0.1:${PORT:-8080}/"
exec python3 -m http.server "${PORT:-8080}" --bind 127.0.0.1 --directory build/web/site
