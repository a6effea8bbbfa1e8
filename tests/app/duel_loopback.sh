#!/usr/bin/env bash
# Duels on loopback between real processes: the stand-in server and pairtable clients, each
# with its own data folder (its own account). Two clients that apply together are paired
# with each other on one level, both enter the game state in PVP mode and play the duel out:
# one gets the victory screen, the other the failure screen, and both return to the entry
# screen. A lone client gets the server's robot after its wait, hands over with the robot's
# speed and props and plays it out; two clients meet in a friend room by its number, enter
# when the owner starts it, and their trophy scores stay as they were.
# Usage: duel_loopback.sh CLIENT SERVER PACKAGE WORKDIR
set -uo pipefail
client=$1 server=$2 package=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
export PAIRTABLE_PACKAGE_DIR="$package"

source "$(dirname "${BASH_SOURCE[0]}")/server_common.sh"
# Players who apply together are paired long before a robot is due; the lone player's
# robot comes after a short wait.
start_stand_in paired --robot-after-ms 60000

run() {  # name, then client arguments
  local name=$1
  shift
  mkdir -p "$work/$name"
  timeout 300 "$client" --quiet --server "$url" --data "$work/$name" --play-duel "$@" >"$work/$name.out" 2>"$work/$name.err"
}
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.out; do echo "== $f"; cat "$f"; done
  exit 1
}
level_of() { sed -n 's/^duel: entered GAME_STATE in PVPMode, level \([0-9]*\), .*/\1/p' "$work/$1.out"; }

# Two players apply together.
run a --seed 1 & pa=$!
run b --seed 2 --props IceboundProp,JumpProp & pb=$!
wait $pa || fail "client a"
wait $pb || fail "client b"
grep -q "^duel: paired with player" "$work/a.out" || fail "a not paired with a player"
grep -q "^duel: paired with player" "$work/b.out" || fail "b not paired with a player"
grep -q "props IceboundProp,JumpProp" "$work/a.out" || fail "a does not see b's props"
[[ -n "$(level_of a)" && "$(level_of a)" == "$(level_of b)" ]] || fail "not on one level"
grep -q "robot 0," "$work/a.out" || fail "a handed over against a robot"
outcome() { sed -n 's/^duel: \(victory\|failure\|draw\), .*/\1/p' "$work/$1.out"; }
back() { grep -q "^duel: back on the PVP entry screen" "$work/$1.out"; }
[[ "$(outcome a)$(outcome b)" == "victoryfailure" || "$(outcome a)$(outcome b)" == "failurevictory" || \
   "$(outcome a)$(outcome b)" == "drawdraw" ]] || fail "the duel's results: a $(outcome a), b $(outcome b)"
back a && back b || fail "not back on the entry screen"

# A lone player gets the robot.
paired_url=$url
start_stand_in robots --robot-after-ms 1500
run c --seed 3 || fail "client c"
grep -q "^duel: paired with robot kind [12]" "$work/c.out" || fail "c got no robot"
grep -Eq "^duel: entered GAME_STATE in PVPMode, level [0-9]+, robot [12] speed [0-9.]+秒/对, props (IceboundProp|MetamorphosisProp|NightFallsProp|FallProp),(HenshinProp|JumpProp|AutoFlyInProp|GlowProp)$" \
  "$work/c.out" || fail "c's hand-over"
[[ -n "$(outcome c)" ]] && back c || fail "c's duel did not end on the entry screen"

# A friend room by its number.
url=$paired_url
run owner --room create & po=$!
for _ in $(seq 1 400); do
  room=$(sed -n 's/^duel: room \([0-9]*\)$/\1/p' "$work/owner.out" 2>/dev/null)
  [[ -n "$room" ]] && break
  sleep 0.05
done
[[ -n "${room:-}" ]] || fail "no room number"
run guest --room join "$room" || fail "guest"
wait $po || fail "owner"
grep -q "robot 0," "$work/owner.out" || fail "owner's hand-over"
[[ "$(level_of owner)" == "$(level_of guest)" ]] || fail "friends not on one level"
for f in owner guest; do
  grep -q "^duel: back on the PVP entry screen, trophies 0," "$work/$f.out" || fail "$f's trophies changed in a friend room"
done
echo "duel loopback: ok"
