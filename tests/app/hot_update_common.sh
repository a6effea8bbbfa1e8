# Shared by the hot-update scripts (sourced): the arguments CLIENT SERVER PACKAGE BUILD
# SOURCE WORKDIR, a fresh work folder, `fail`, a changed content folder published as
# version 1 (unpacked into $work/v1), and `start_server NAME [server options]`, which starts
# the stand-in server on the published folder and sets `url`.
set -uo pipefail
client=$1 server=$2 package=$3 build=$4 source=$5 work=$6
rm -rf "$work" && mkdir -p "$work"
export PAIRTABLE_PACKAGE_DIR="$package"
source "$(dirname "${BASH_SOURCE[0]}")/server_common.sh"
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.out "$work"/*.log; do [[ -f "$f" ]] && { echo "== $f"; tail -40 "$f"; }; done
  exit 1
}
start_server() {
  local name=$1
  shift
  start_stand_in "$name" --published "$work/published" "$@"
}

# A changed text table, published as version 1.
cp -r "$source/content" "$work/content"
sed -i 's/^\(40001\t[^\t]*\t\)/\1新版本/' "$work/content/tables/text.tsv"
PAIRTABLE_BUILD_DIR="$build" PAIRTABLE_DATA_DIR="$work" "$source/scripts/publish" --content "$work/content" \
  >"$work/publish.out" 2>&1 || fail "publish"
[[ -f "$work/published/1/version.json" ]] || fail "no version 1 published"
"$build/tools/rpktool/rpktool" unpack "$work/published/1/res.rpk" "$work/v1" >/dev/null || fail "unpack"
