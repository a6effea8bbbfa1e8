#!/usr/bin/env bash
# A hell match lost and retried in place, through the client's own command line against the
# stand-in server: a main match from the menu first (it opens hell for the account), then
# hell from the menu with --lose-then-retry: the clock runs out, the revive is declined, the
# failure screen's retry starts the match again in place, the bot plays it and the way back
# ends in the menu.
# Usage: lose_then_retry.sh CLIENT SERVER PACKAGE WORKDIR
set -uo pipefail
client=$1 server=$2 package=$3 work=$4
rm -rf "$work" && mkdir -p "$work/client"
export PAIRTABLE_PACKAGE_DIR="$package"

log="$work/server.log"
"$server" --port 0 --db "$work/server.db" >"$log" 2>&1 &
server_pid=$!
trap 'kill -TERM $server_pid 2>/dev/null; wait $server_pid 2>/dev/null' EXIT
port=""
for _ in $(seq 1 400); do
  port=$(sed -n 's/^pairtable-server listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$log")
  [[ -n "$port" ]] && break
  sleep 0.05
done
[[ -n "$port" ]] || { echo "server did not start"; cat "$log"; exit 1; }

run() {  # name, then client arguments
  local name=$1
  shift
  timeout 500 "$client" --quiet --server "http://127.0.0.1:$port" --data "$work/client" "$@" \
    >"$work/$name.out" 2>"$work/$name.err"
}
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.out; do echo "== $f"; cat "$f"; done
  exit 1
}

run main --play-match Main --via-menu --seed 3 || fail "the main match"
grep -q "^road: back in the menu" "$work/main.out" || fail "the main match did not come back to the menu"
run hell --play-match HellMode --via-menu --lose-then-retry --seed 3 || fail "the hell match"
out="$work/hell.out"
grep -q "^road: revive offer, decline" "$out" || fail "no revive offer declined"
grep -q "^road: failure, retry" "$out" || fail "no retry pressed on the failure screen"
grep -q "^road: retried in place" "$out" || fail "not retried in place"
grep -q "^road: back in the menu" "$out" || fail "the hell match did not come back to the menu"
# A new account's first hell match is paid with its one stamina point.
grep -q "^road: hell popup, play (stamina 1," "$out" || fail "the new account did not start with one stamina"
grep -q "^road: match HellMode (stamina 0," "$out" || fail "the start did not take the stamina"
[[ "$(grep -c '^road: match HellMode' "$out")" == 1 ]] || fail "the match was entered other than once from the menu"
echo "lose then retry: ok"
