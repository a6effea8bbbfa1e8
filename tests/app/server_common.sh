# Sourced by the loopback scripts: starts the stand-in server on a free loopback port.
# start_stand_in NAME [server options...]: the database in $work/NAME.db, its log in
# $work/NAME.log; sets url and port and adds the server's pid to pids. Needs server and work set.
pids=()
trap 'for p in "${pids[@]}"; do kill -TERM $p 2>/dev/null; wait $p 2>/dev/null; done' EXIT
start_stand_in() {
  local name=$1 log="$work/$1.log"
  port=""
  shift
  "$server" --port 0 --db "$work/$name.db" "$@" >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 400); do
    port=$(sed -n 's/^pairtable-server listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$log")
    [[ -n "$port" ]] && break
    sleep 0.05
  done
  [[ -n "$port" ]] || { echo "server did not start"; cat "$log"; exit 1; }
  url="http://127.0.0.1:$port"
}
