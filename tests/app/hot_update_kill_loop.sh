#!/usr/bin/env bash
# Crash safety of the hot update between real processes: `pairtable --update-only` is killed
# with SIGKILL at random moments of its update (the CDNs are slowed so the moments fall in
# the download and the install too). After each kill a start without the hot update (the
# boot finishes any interrupted install first) must find the live files of one version as a
# whole: the packaged one (nothing installed) or the published one (every file of its pack,
# byte for byte), with the record naming that version; and an online start then completes.
# Usage: hot_update_kill_loop.sh CLIENT SERVER PACKAGE BUILD SOURCE WORKDIR [ROUNDS]
rounds=${7:-6}
source "$(dirname "${BASH_SOURCE[0]}")/hot_update_common.sh"
# Both CDNs send block bodies at 8 KB a second.
start_server throttled --cdn-fault A:throttle=8000 --cdn-fault B:throttle=8000
data="$work/client"

# One version as a whole, and the record names it. The live file of a path is the
# downloaded one where there is one, else the packaged one.
live() { if [[ -f "$data/http_res/$1" ]]; then echo "$data/http_res/$1"; else echo "$package/StreamingAssets/$1"; fi; }
check_whole() {  # round
  local record version expected
  record=$(cat "$data/record.txt" 2>/dev/null || true)
  version=$(sed -n 's/.*"res_version":"\([0-9]*\)".*/\1/p' <<<"$record")
  case "$version" in
    1) expected="$work/v1" ;;
    0) expected="$package/StreamingAssets" ;;
    *) fail "round $1: no version recorded ($record)" ;;
  esac
  (cd "$work/v1" && find AssetBundles -type f) | while read -r f; do
    cmp -s "$expected/$f" "$(live "$f")" || { echo "round $1: $f is not version $version's"; exit 1; }
  done || fail "round $1: version $version recorded, its files not all live"
  echo "round $1: whole version $version"
}

for round in $(seq 1 "$rounds"); do
  rm -rf "$data"
  mkdir -p "$data"
  # A first start that is killed somewhere between its boot and the end of its install.
  "$client" --quiet --server "$url" --data "$data" --hot-update on --update-only >"$work/killed.out" 2>&1 &
  victim=$!
  sleep "$(awk -v s="$RANDOM" 'BEGIN { srand(s); printf "%.2f", 0.3 + rand() * 3.5 }')"
  kill -KILL "$victim" 2>/dev/null
  wait "$victim" 2>/dev/null
  # A start without the hot update: it boots on what is installed.
  timeout 240 "$client" --quiet --server "$url" --data "$data" --hot-update off --frames 3000 --until MAIN_STATE \
    >"$work/offline.out" 2>&1 || fail "round $round: the start without update did not reach the main state"
  check_whole "$round"
  # Online again: the update completes.
  timeout 240 "$client" --quiet --server "$url" --data "$data" --hot-update on --update-only >"$work/online.out" 2>&1 ||
    fail "round $round: the online start did not complete the update"
  check_whole "$round"
  grep -q '"res_version":"1"' "$data/record.txt" || fail "round $round: not at version 1 after the online start"
done
echo "hot update kill loop: ok"
