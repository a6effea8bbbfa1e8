#!/usr/bin/env bash
# Sub-packages between real processes: bundles left out of a package are published as
# sub-package 1 with the resource-pack tool, the stand-in server names the sub-package's
# header digest in its address reply and serves the pack from both CDNs, and a client whose
# package switches sub-package 1 on (silent download) fetches while playing exactly the
# files it lacks. The next start's resource update records them in the installed head file
# and fetches no sub-package bytes again.
# Usage: hot_update_sub_package.sh CLIENT SERVER PACKAGE BUILD SOURCE WORKDIR
source "$(dirname "${BASH_SOURCE[0]}")/hot_update_common.sh"

# The package as built, with sub-package 1 switched on in its settings.
cp -r "$package" "$work/package"
sed -i 's|^\(\s*<Publish .*/>\)$|\1\n  <SubPackage build="True" silent="True" version="1"/>|' "$work/package/setup.xml"
grep -q '<SubPackage build="True"' "$work/package/setup.xml" || fail "setup.xml not switched"
export PAIRTABLE_PACKAGE_DIR="$work/package"

# Sub-package 1: two bundles the package lacks and one it has (never fetched).
mkdir -p "$work/sub/AssetBundles"
head -c 300000 /dev/urandom >"$work/sub/AssetBundles/late_a.abk"
echo "late bundle b" >"$work/sub/AssetBundles/late_b.abk"
cp "$work/package/StreamingAssets/AssetBundles/data.abk" "$work/sub/AssetBundles/data.abk"
"$build/tools/rpktool/rpktool" publish "$work/sub" "$work/published" --sub-package --version 1 >"$work/publish-sub.out" 2>&1 ||
  fail "publish the sub-package"
[[ -f "$work/published/while_playing_update/1/1.rpk" && -f "$work/published/while_playing_update/1/version.json" ]] ||
  fail "no sub-package 1 published"

start_server sub
data="$work/client"
# Real time, as a player runs it: the update, then the silent download while the game runs.
"$client" --quiet --server "$url" --data "$data" --hot-update on >"$work/client.out" 2>&1 &
player=$!
pids+=("$player")
for _ in $(seq 1 1200); do
  grep -qs '"res_version":"1"' "$data/subPackageRecord.txt" && break
  kill -0 "$player" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$player" 2>/dev/null
wait "$player" 2>/dev/null
grep -qs '"res_version":"1"' "$data/subPackageRecord.txt" || fail "sub-package 1 not recorded"
for f in late_a.abk late_b.abk; do
  cmp "$work/sub/AssetBundles/$f" "$data/http_res/AssetBundles/$f" || fail "$f differs"
done
[[ -f "$data/http_res/AssetBundles/data.abk" ]] && ! cmp -s "$data/http_res/AssetBundles/data.abk" "$work/v1/AssetBundles/data.abk" &&
  fail "a bundle the client had was fetched from the sub-package"
grep -q "AssetBundles/late_a.abk:" "$data/http_res/ExtractRecord.dat" || fail "no record of the verified files"
[[ -e "$data/http_res/subPackageHeadFile1.dat" ]] && fail "the sub-package header was kept"

# The next start: its resource update merges the record; nothing of the sub-package is fetched.
timeout 240 "$client" --quiet --server "$url" --data "$data" --hot-update on --update-only >"$work/again.out" 2>&1 ||
  fail "the second start did not finish its update"
[[ -e "$data/http_res/ExtractRecord.dat" ]] && fail "the record was not merged"
"$build/tools/rpktool/rpktool" list "$data/http_res/localHeadFile.dat" | grep -q "AssetBundles/late_b.abk" ||
  fail "the installed head file lacks the sub-package's files"
echo "hot update sub-package: ok"
