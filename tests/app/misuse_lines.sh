#!/usr/bin/env bash
# Each misuse of the client's and the server's command line ends with one line saying what
# is wrong and a non-zero status, in bounded time: a data folder that is a file, a button
# no screen has, an unknown match mode, a port already taken, and a headless boot that
# meets the login-failure question box (nobody there to answer it).
# Usage: misuse_lines.sh CLIENT SERVER PACKAGE WORKDIR
set -uo pipefail
client=$1 server=$2 package=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
export PAIRTABLE_PACKAGE_DIR="$package"
source "$(dirname "${BASH_SOURCE[0]}")/server_common.sh"
failures=0

# expect NAME PATTERN COMMAND...: a non-zero status, PATTERN on stderr or stdout (one line).
expect() {
  local name=$1 pattern=$2
  shift 2
  timeout 300 "$@" >"$work/$name.out" 2>"$work/$name.err"
  local status=$?
  if [[ $status == 0 ]]; then
    echo "FAIL $name: exit status 0"; failures=$((failures + 1))
  elif [[ $status == 124 ]]; then
    echo "FAIL $name: still running after 300 s"; failures=$((failures + 1))
  elif ! grep -hqE "$pattern" "$work/$name.err" "$work/$name.out"; then
    echo "FAIL $name: no line matching '$pattern'"; tail -5 "$work/$name.err"; failures=$((failures + 1))
  else
    echo "ok $name (status $status): $(grep -hE "$pattern" "$work/$name.err" "$work/$name.out" | head -1)"
  fi
}

touch "$work/a-file"
expect data-is-a-file "data folder '.*/a-file' is a file, not a folder" \
  "$client" --data "$work/a-file" --frames 10
expect data-under-a-file "data folder '.*/a-file/sub' cannot be made: Not a directory" \
  "$client" --data "$work/a-file/sub" --frames 10
expect unknown-mode "unknown match mode 'NoSuchMode' \(modes: Main, TodayTopic, HellMode, UnlimitedTime, FruitsMode, ShoesMode, LipstickMode, WFoodMode\)" \
  "$client" --play-match NoSuchMode

start_stand_in server
expect port-taken "cannot listen on 127.0.0.1:$port: Address already in use" \
  "$server" --port "$port" --db "$work/second.db"
expect tap-unknown-button "^tap: NoSuchButton: no usable button of that name on the open screens" \
  "$client" --quiet --server "$url" --data "$work/tap" --tap NoSuchButton
# A port nothing listens on: the one the server had, once it is stopped.
kill -TERM "${pids[0]}" && wait "${pids[0]}" 2>/dev/null
pids=()
expect login-refused "stopped: the dialog \"错误: 登录失败!请重试 \[重试 \| 退出\]\" waits for a person's answer" \
  "$client" --quiet --server "$url" --data "$work/refused" --until MAIN_STATE

[[ $failures == 0 ]] && echo "misuse lines: ok"
exit $failures
