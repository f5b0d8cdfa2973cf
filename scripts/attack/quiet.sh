# The floor every attack's figures stand beside: the server with nobody
# attacking it, for ten seconds.
. "$(dirname "$0")/lib.sh"

startServer
before=$(stat -c %s "$work/server.log")
sleep 10
bytes=$(($(stat -c %s "$work/server.log") - before))
figure "log bytes an hour, quiet" "$((bytes * 360))"
holds "a quiet server writes nothing after its start" "$bytes" -eq 0
