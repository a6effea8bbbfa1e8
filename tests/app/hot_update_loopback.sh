#!/usr/bin/env bash
# The hot update between real processes: the stand-in server serves the versions published
# into a folder (its JSON channel, resList.do and two CDNs on 127.0.0.2 and 127.0.0.3), a
# changed content folder is published with scripts/publish, and a client with hot update on
# brings its resources up to that version before login, then boots on them. A second run
# is current and fetches nothing; a client whose first CDN fails every request updates from
# the other one.
# Usage: hot_update_loopback.sh CLIENT SERVER PACKAGE BUILD SOURCE WORKDIR
source "$(dirname "${BASH_SOURCE[0]}")/hot_update_common.sh"
update() {  # name (data folder and output), then client arguments
  local name=$1
  shift
  timeout 240 "$client" --quiet --server "$url" --data "$work/$name" --hot-update on "$@" >"$work/$name.out" 2>&1
}

start_server plain
update a --update-only || fail "client a did not finish its update"
grep -q "^update: 正在更新文件(" "$work/a.out" || fail "no download progress shown"
grep -q '"res_version":"1"' "$work/a/record.txt" || fail "version 1 not recorded"
# The installed bundles are the published ones, byte for byte.
cmp "$work/v1/AssetBundles/data.abk" "$work/a/http_res/AssetBundles/data.abk" || fail "data bundle differs"
cmp "$work/v1/AssetBundles/AssetBundles" "$work/a/http_res/AssetBundles/AssetBundles" || fail "manifest differs"
# Current now: the next start fetches nothing, and the game boots on the new bundles.
update a --update-only || fail "client a's second update"
grep -q "开始更新文件" "$work/a.out" && fail "a current client downloaded again"
update a --frames 3000 --until MAIN_STATE || fail "client a did not reach the main state after the update"

# The first CDN answers every request with 503: the update switches to the second.
start_server faulty --cdn-fault A:http=503
update b --update-only || fail "client b did not finish against a failing CDN"
cmp "$work/v1/AssetBundles/data.abk" "$work/b/http_res/AssetBundles/data.abk" || fail "b's data bundle differs"
echo "hot update loopback: ok"
