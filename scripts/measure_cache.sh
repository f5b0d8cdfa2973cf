#!/usr/bin/env bash
# A returning player's load of the page, beside the first: brevalis-server
# serves the page's folder (--site, each big file with its .gz beside it as
# scripts/web.sh leaves it), headless Chromium loads it until the game's
# later data is in, then opens it again in the same browser (its cache kept),
# then once more after one file was built again. For each load: the bytes
# that came over the network (headers and bodies, as Chromium's DevTools
# count them), the answers by status, and which files came whole.
#
#   scripts/measure_cache.sh [SERVER_BINARY [SITE_DIR]]
#
# SERVER_BINARY: build/release/brevalis-server by default (an older build
# gives the figures from before); SITE_DIR: build/web/site by default
# (scripts/web.sh build). The folder is copied: nothing in it changes.
set -euo pipefail
cd "$(dirname "$0")/.."
server=${1:-build/release/brevalis-server}
site=${2:-build/web/site}
[ -x "$server" ] || { echo "no server at $server (cmake --build --preset release)" >&2; exit 1; }
[ -f "$site/index.html" ] || { echo "no page in $site (scripts/web.sh build)" >&2; exit 1; }

. tests/server/processes.sh
cp -r "$site" "$work/site"
find "$work/site" -name '*.gz' -delete
find "$work/site" -type f \( -name '*.wasm' -o -name '*.js' -o -name '*.data' -o -name '*.html' \
  -o -name '*.txt' -o -name '*.bmp' \) -exec gzip -9 -k -n {} +

"$server" --address 127.0.0.1 --port 0 --site "$work/site" >"$work/server.log" 2>&1 &
pids+=("$!")
port=$(awaitLine "$work/server.log" 's/^listening on UDP port //p')
[ -n "$port" ] || fail "the server did not start"

python3 - "http://127.0.0.1:$port/" "$work/site" <<'PY'
import os
import re
import sys
import time
import urllib.request

sys.path.insert(0, "tests/web")
from browser import Browser, Failure  # noqa: E402

url, site = sys.argv[1], sys.argv[2]


def load(b):
    """Opens the page until its later data is in and the network is quiet;
    every answer that came: (path, status, bytes over the network)."""
    with b.lock:
        b.events.clear()
    b.call("Page.navigate", url=url)
    b.wait("window.brevalisRestIn !== undefined", 60, "the later data never came")
    quiet_since, seen = time.monotonic(), 0
    while time.monotonic() - quiet_since < 1.0:
        time.sleep(0.1)
        with b.lock:
            if len(b.events) != seen:
                seen, quiet_since = len(b.events), time.monotonic()
    with b.lock:
        events = list(b.events)
    answers = {}
    # The status on the wire: after a 304, Chromium shows the kept 200.
    wire = {e["params"]["requestId"]: e["params"]["statusCode"] for e in events
            if e.get("method") == "Network.responseReceivedExtraInfo"}
    for e in events:
        p = e.get("params", {})
        if e.get("method") == "Network.responseReceived":
            path = p["response"]["url"][len(url) - 1:]
            # Kept and used without asking: not an answer of the server's.
            if p["response"].get("fromDiskCache") or p["response"].get("fromPrefetchCache"):
                continue
            answers[p["requestId"]] = [path, wire.get(p["requestId"], p["response"]["status"]), 0]
        elif e.get("method") == "Network.loadingFinished" and p["requestId"] in answers:
            answers[p["requestId"]][2] = int(p["encodedDataLength"])
    return [a for a in answers.values() if a[0].startswith("/")]


def served():
    """The server's own count of files sent whole and of 304s so far."""
    text = urllib.request.urlopen(url + "metrics", timeout=5).read().decode()
    counts = {}
    for name in ("brevalis_http_files_total", "brevalis_http_not_modified_total"):
        counts[name] = sum(int(v) for v in re.findall(r"^%s(?:\{[^}]*\})? (\d+)$" % name, text, re.M))
    return counts


def show(name, answers, before):
    after = served()
    total = sum(a[2] for a in answers)
    by_status = {}
    for _, status, _ in answers:
        by_status[status] = by_status.get(status, 0) + 1
    statuses = ", ".join("%d x %d" % (n, s) for s, n in sorted(by_status.items()))
    whole = sorted(a[0] for a in answers if a[1] == 200)
    print("%-34s %9d bytes over %2d answers (%s)" % (name, total, len(answers), statuses))
    print("  %-32s %s" % ("came whole:", "nothing" if not whole else " ".join(whole) if len(whole) < 5
                          else "%d files, %d bytes" % (len(whole), sum(a[2] for a in answers if a[1] == 200))))
    for path, status, size in answers:
        if status not in (200, 304):
            print("  %-32s %s (%d bytes)" % ("%d:" % status, path, size))
    print("  %-32s %d files sent whole, %d not modified (304)" % (
        "the server's counts:",
        after["brevalis_http_files_total"] - before["brevalis_http_files_total"],
        after.get("brevalis_http_not_modified_total", 0)
        - before.get("brevalis_http_not_modified_total", 0)))
    return total, after


try:
    with Browser() as b:
        b.call("Network.enable")
        counts = served()
        first, counts = show("first load (nothing cached)", load(b), counts)
        b.call("Page.navigate", url="about:blank")
        second, counts = show("second load (the page as it was)", load(b), counts)
        # One file built again, as a new version of the page would bring.
        with open(os.path.join(site, "touch.js"), "a") as f:
            f.write("\n// built again\n")
        if os.path.exists(os.path.join(site, "touch.js.gz")):
            os.remove(os.path.join(site, "touch.js.gz"))
        b.call("Page.navigate", url="about:blank")
        third, counts = show("third load (touch.js built again)", load(b), counts)
        print("second load: %.2f %% of the first's bytes; third: %.2f %%"
              % (100.0 * second / first, 100.0 * third / first))
except Failure as failure:
    print("no figures: %s" % failure)
    sys.exit(1)
PY
