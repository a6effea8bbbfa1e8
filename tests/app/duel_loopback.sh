#!/usr/bin/env bash
# Duels on loopback between real processes: the stand-in server and pairtable clients, each
# with its own data folder (its own account). Two clients that apply together are paired
# with each other on one level, both enter the game state in PVP mode and play the duel out:
# one gets the victory screen, the other the failure screen, and both return to the entry
# screen. A lone client gets the server's robot after its wait, hands over with the robot's
# speed and props and plays it out; two clients meet in a friend room by its number, enter
# when the owner starts it, and their trophy scores stay as they were.
# A side cut off (its requests refused by the proxy in front of it) for longer than the
# server's silence limit waits under the poor-network notice, counting up, then gets the
# game-over form and on its confirm the failure screen with the match paused; the other side
# wins.
# Usage: duel_loopback.sh CLIENT SERVER PACKAGE WORKDIR PROXY
set -uo pipefail
client=$1 server=$2 package=$3 work=$4 proxy=$5
rm -rf "$work" && mkdir -p "$work"
export PAIRTABLE_PACKAGE_DIR="$package"

source "$(dirname "${BASH_SOURCE[0]}")/server_common.sh"
# Players who apply together are paired long before a robot is due; the lone player's
# robot comes after a short wait.
start_stand_in paired --robot-after-ms 60000

run() {  # name, then client arguments; SERVER_URL overrides the server's address
  local name=$1
  shift
  mkdir -p "$work/$name"
  timeout 300 "$client" --quiet --server "${SERVER_URL:-$url}" --data "$work/$name" --play-duel "$@" \
    >"$work/$name.out" 2>"$work/$name.err"
}
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.out; do echo "== $f"; cat "$f"; done
  exit 1
}
level_of() { sed -n 's/^duel: entered GAME_STATE in PVPMode, level \([0-9]*\), .*/\1/p' "$work/$1.out"; }

# Two players apply together; once back on the entry screen each applies again.
run a --seed 1 --apply-again & pa=$!
run b --seed 2 --props IceboundProp,JumpProp --apply-again & pb=$!
wait $pa || fail "client a"
wait $pb || fail "client b"
grep -q "^duel: paired with player" "$work/a.out" || fail "a not paired with a player"
grep -q "^duel: paired with player" "$work/b.out" || fail "b not paired with a player"
# Two installs: each folder's client is a device of its own, and each met the other's
# account, not its own.
device_of() { sed -n 's/.*"deviceID":"\([0-9a-f]*\)".*/\1/p' "$work/$1.err" | head -n 1; }
opponent_of() { sed -n 's/^duel: paired with player, level [0-9]*, opponent \([^ ]*\) .*/\1/p' "$work/$1.out" | head -n 1; }
[[ -n "$(device_of a)" && "$(device_of a)" != "$(device_of b)" ]] || fail "a and b on one device: $(device_of a) $(device_of b)"
[[ -n "$(opponent_of a)" && "$(opponent_of a)" != "$(opponent_of b)" ]] || fail "a and b met one account: $(opponent_of a)"
grep -q "props IceboundProp,JumpProp" "$work/a.out" || fail "a does not see b's props"
[[ -n "$(level_of a)" && "$(level_of a)" == "$(level_of b)" ]] || fail "not on one level"
grep -q "robot 0," "$work/a.out" || fail "a handed over against a robot"
outcome() { sed -n 's/^duel: \(victory\|failure\|draw\), .*/\1/p' "$work/$1.out"; }
back() { grep -q "^duel: back on the PVP entry screen" "$work/$1.out"; }
[[ "$(outcome a)$(outcome b)" == "victoryfailure" || "$(outcome a)$(outcome b)" == "failurevictory" || \
   "$(outcome a)$(outcome b)" == "drawdraw" ]] || fail "the duel's results: a $(outcome a), b $(outcome b)"
back a && back b || fail "not back on the entry screen"
for f in a b; do
  grep -q "^duel: applied again$" "$work/$f.out" || fail "$f could not apply again at once"
done
# Each side's props reached the other: every prop a side used was replayed on the other
# table, and an interference prop fired (when a gauge filled) landed there or met the shield.
figure() {  # name, field (used|interference|received|resisted|replayed)
  sed -n "s/^duel: \(victory\|failure\|draw\), .*props used \([0-9]*\) (interference \([0-9]*\)) received \([0-9]*\) resisted \([0-9]*\) replayed \([0-9]*\),.*/\2 \3 \4 \5 \6/p" \
    "$work/$1.out" | awk -v f="$2" '{ i = (f == "used") ? 1 : (f == "interference") ? 2 : (f == "received") ? 3 : (f == "resisted") ? 4 : 5; print $i }'
}
for pair in "a b" "b a"; do
  set -- $pair
  used=$(figure "$1" used) fired=$(figure "$1" interference) replayed=$(figure "$2" replayed)
  got=$(( $(figure "$2" received) + $(figure "$2" resisted) ))
  [[ -n "$used" && -n "$replayed" ]] || fail "no figures from $1 and $2"
  (( used == 0 || replayed > 0 )) || fail "$1 used $used props, none replayed on $2's table"
  if (( fired > 0 )); then (( got > 0 )) || fail "$1 fired $fired interference props, $2 saw none land"; fi
  echo "props: $1 used $used ($fired interference), $2 replayed $replayed, received or resisted $got"
done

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
grep -q "^duel: paired with player" "$work/guest.out" || fail "the guest saw no owner"
grep -q "^duel: paired with player" "$work/owner.out" || fail "the owner saw no guest"
# The friends played it out to one winner, and neither trophy score moved (a winner's would
# have outside a room).
[[ "$(outcome owner)$(outcome guest)" == "victoryfailure" || "$(outcome owner)$(outcome guest)" == "failurevictory" || \
   "$(outcome owner)$(outcome guest)" == "drawdraw" ]] || fail "the room's results: owner $(outcome owner), guest $(outcome guest)"
for f in owner guest; do
  grep -q "^duel: back on the PVP entry screen, trophies 0," "$work/$f.out" || fail "$f's trophies changed in a friend room"
  if grep -q "^duel: \(victory\|failure\|draw\), .*trophies" "$work/$f.out"; then fail "$f's result shows a trophy change in a friend room"; fi
done
# One side cut off for longer than the server's silence limit (8 s here, more than a
# hand-over takes), then let through.
start_stand_in silence --robot-after-ms 60000 --pvp-silence-ms 8000
silence_port=$port
pause="$work/proxy.pause"
"$proxy" "$silence_port" "$pause" >"$work/proxy.log" 2>&1 &
pids+=($!)
proxy_port=""
for _ in $(seq 1 400); do
  proxy_port=$(sed -n 's/^forward proxy listening on \([0-9]*\)$/\1/p' "$work/proxy.log")
  [[ -n "$proxy_port" ]] && break
  sleep 0.05
done
[[ -n "$proxy_port" ]] || fail "the proxy did not start"
SERVER_URL="http://127.0.0.1:$proxy_port" run cut --seed 4 & pc=$!
run kept --seed 5 & pk=$!
for _ in $(seq 1 1200); do
  grep -q "^duel: entered GAME_STATE" "$work/cut.out" 2>/dev/null && break
  sleep 0.05
done
grep -q "^duel: entered GAME_STATE" "$work/cut.out" || fail "the cut side never entered the duel"
sleep 2
touch "$pause"
sleep 12
rm -f "$pause"
wait $pc || fail "client cut"
wait $pk || fail "client kept"
waits=$(sed -n 's/^duel: poor network, waiting \([0-9]*\) s$/\1/p' "$work/cut.out" | tr '\n' ' ')
[[ $(wc -w <<<"$waits") -ge 2 ]] || fail "the waiting tip did not count up: $waits"
grep -q "^duel: poor network, game over$" "$work/cut.out" || fail "no game-over form for the cut side"
grep -q "^duel: failure, .*, match paused$" "$work/cut.out" || fail "the cut side's failure screen, match paused"
[[ "$(outcome kept)" == "victory" ]] || fail "the side kept on line did not win: $(outcome kept)"
back cut && back kept || fail "the silence duel did not end on the entry screens"

echo "duel loopback: ok"
