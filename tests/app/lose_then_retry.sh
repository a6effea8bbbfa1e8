#!/usr/bin/env bash
# A hell match lost and retried in place, through the client's own command line against the
# stand-in server: a main match from the menu first (it opens hell for the account), then
# hell from the menu with --lose-then-retry: the clock runs out, the revive is declined, the
# failure screen's retry starts the match again in place, the bot plays it and the way back
# ends in the menu. Then a main match the same way against a fresh server (a new account): its
# failure screen offers the retry only once the gold is claimed.
# Usage: lose_then_retry.sh CLIENT SERVER PACKAGE WORKDIR
set -uo pipefail
client=$1 server=$2 package=$3 work=$4
rm -rf "$work" && mkdir -p "$work/client" "$work/client-main"
export PAIRTABLE_PACKAGE_DIR="$package"

source "$(dirname "${BASH_SOURCE[0]}")/server_common.sh"
start_stand_in server

run() {  # name, then client arguments (the account's data folder: $data, default client)
  local name=$1
  shift
  timeout 500 "$client" --quiet --server "$url" --data "$work/${data:-client}" "$@" \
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

start_stand_in server-main
data=client-main run main-retry --play-match Main --via-menu --lose-then-retry --seed 3 || fail "the main retry"
out="$work/main-retry.out"
grep -q "^road: failure, claim single of base 0" "$out" || fail "the main failure's gold was not claimed"
grep -q "^road: retried in place" "$out" || fail "the main match was not retried in place"
grep -q "^road: back in the menu" "$out" || fail "the retried main match did not come back to the menu"
echo "lose then retry: ok"
