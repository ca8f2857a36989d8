#!/bin/sh
# The Debian package is the same, byte for byte, from build to build: two
# build trees of the same sources, in folders of different names and depths,
# configured, built and packed at different times without SOURCE_DATE_EPOCH,
# give the same .deb, whose time stamps are all the date of the changelog's
# latest entry. With SOURCE_DATE_EPOCH set when packing, they are that.
# Usage: deb_reproducible.sh CMAKE CPACK GENERATOR CXX_COMPILER SOURCE_DIR SCRATCH_DIR
set -eu
cmake=$1 cpack=$2 generator=$3 cxx=$4 source=$5 scratch=$6
. "$(dirname "$0")/dialogue.sh"
need dpkg-deb tar date gzip
unset SOURCE_DATE_EPOCH

rm -rf "$scratch" && mkdir -p "$scratch"

# pack TREE OUT: configures and builds TREE, packs into TREE/OUT, and sets
# `deb` to the one package there.
pack() {
  tree=$scratch/$1 out=$scratch/$1/$2
  {
    "$cmake" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DARRAYS_BUILD_TESTS=OFF \
      -S "$source" -B "$tree" &&
      "$cmake" --build "$tree" --parallel 2 &&
      (cd "$tree" && "$cpack" -G DEB -B "$out")
  } >"$scratch/pack.log" 2>&1 || { cat "$scratch/pack.log" >&2; fail "packing in $tree failed"; }
  set -- "$out"/*.deb
  [ $# -eq 1 ] && [ -f "$1" ] || fail "want one .deb in $out, found: $*"
  deb=$1
}

# The time stamps of the package's control files and data files, as UTC
# dates, each once.
stamps() {
  {
    dpkg-deb --ctrl-tarfile "$1" | TZ=UTC tar -tv --full-time | awk '{ print $4, $5 }'
    dpkg-deb --fsys-tarfile "$1" | TZ=UTC tar -tv --full-time | awk '{ print $4, $5 }'
  } | sort -u
}

pack one out
first=$deb
sleep 1  # any time stamp taken from the clock would now differ
pack elsewhere/tree.2 packages
second=$deb
cmp "$first" "$second" || fail "two builds of the same sources give different packages"

date=$(sed -n 's/^ -- .*>  //p' "$source/docs/changelog" | head -n 1)
want=$(TZ=UTC date -d "$date" '+%Y-%m-%d %H:%M:%S')
got=$(stamps "$first")
[ "$got" = "$want" ] || fail "the package's time stamps are '$got', want '$want', the changelog's $date"

(cd "$scratch/one" && SOURCE_DATE_EPOCH=86400 "$cpack" -G DEB -B "$scratch/one/epoch") \
  >"$scratch/pack.log" 2>&1 || { cat "$scratch/pack.log" >&2; fail "packing with SOURCE_DATE_EPOCH failed"; }
got=$(stamps "$scratch"/one/epoch/*.deb)
[ "$got" = "1970-01-02 00:00:00" ] ||
  fail "with SOURCE_DATE_EPOCH=86400 the package's time stamps are '$got'"
echo "PASS: two builds give the same package, stamped $want; SOURCE_DATE_EPOCH overrides it"
