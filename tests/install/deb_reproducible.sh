#!/bin/sh
# The Debian package is the same, byte for byte, from any checkout: two
# copies of the source tree (without its build folders, whatever their
# names), in folders of different names and depths, each configured, built
# and packed in its own build/ the README's way, at different times and
# without SOURCE_DATE_EPOCH, give the same .deb, whose time stamps are all
# the date of the changelog's latest entry. The first copy is configured
# where dpkg-shlibdeps and file are missing, as on a machine that gets them
# after configuring: configuring says so in one line, and packing, where
# they are there, still takes the dependencies from dpkg-shlibdeps. With
# SOURCE_DATE_EPOCH set when packing, the time stamps are that.
# Usage: deb_reproducible.sh CMAKE CPACK GENERATOR CXX_COMPILER SOURCE_DIR SCRATCH_DIR
set -eu
cmake=$1 cpack=$2 generator=$3 cxx=$4 source=$5 scratch=$6
. "$(dirname "$0")/dialogue.sh"
. "$(dirname "$0")/hide_tools.sh"
. "$(dirname "$0")/sources.sh"
need dpkg-deb tar date gzip file dpkg-shlibdeps
unset SOURCE_DATE_EPOCH
# Two processors, as ctest was told, or one where ARRAYS_JOBS says so.
jobs=2
[ "${ARRAYS_JOBS:-}" != 1 ] || jobs=1

rm -rf "$scratch" && mkdir -p "$scratch"
hidden=$scratch/bin
path_without "$hidden" dpkg-shlibdeps file

# pack CHECKOUT [CONFIGURE_PATH]: configures CHECKOUT/build (on
# CONFIGURE_PATH alone, where given), builds it and packs it with the
# package target, and sets `deb` to the one package in CHECKOUT/build.
pack() {
  copy_sources "$source" "$1"
  log=$1/pack.log
  (
    cd "$1"
    if [ $# -gt 1 ]; then
      PATH=$2 "$cmake" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DARRAYS_BUILD_TESTS=OFF \
        -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF -S . -B build
    else
      "$cmake" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DARRAYS_BUILD_TESTS=OFF -S . -B build
    fi
    "$cmake" --build build --parallel "$jobs"
    "$cmake" --build build --target package
  ) >"$log" 2>&1 || { cat "$log" >&2; fail "packing in $1 failed"; }
  set -- "$1"/build/*.deb
  [ $# -eq 1 ] && [ -f "$1" ] || fail "want one .deb in build/, found: $*"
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

pack "$scratch/one" "$hidden"
first=$deb
said=$(grep -E 'dpkg-dev|package file|fixed list' "$scratch/one/pack.log" || :)
want='-- Not found: dpkg-shlibdeps (Debian package dpkg-dev) and file (Debian package file); a .deb packed without them depends on the fixed list libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1'
[ "$said" = "$want" ] || { cat "$scratch/one/pack.log" >&2; fail "configuring without them said '$said', want the one line '$want'"; }
sleep 1  # any time stamp taken from the clock would now differ
pack "$scratch/elsewhere/checkout.2"
second=$deb
cmp "$first" "$second" || fail "two checkouts of the same sources give different packages"

date=$(sed -n 's/^ -- .*>  //p' "$source/docs/changelog" | head -n 1)
want=$(TZ=UTC date -d "$date" '+%Y-%m-%d %H:%M:%S')
got=$(stamps "$first")
[ "$got" = "$want" ] || fail "the package's time stamps are '$got', want '$want', the changelog's $date"

(cd "$scratch/one/build" && SOURCE_DATE_EPOCH=86400 "$cpack" -G DEB -B "$scratch/epoch") \
  >"$scratch/epoch.log" 2>&1 || { cat "$scratch/epoch.log" >&2; fail "packing with SOURCE_DATE_EPOCH failed"; }
got=$(stamps "$scratch"/epoch/*.deb)
[ "$got" = "1970-01-02 00:00:00" ] ||
  fail "with SOURCE_DATE_EPOCH=86400 the package's time stamps are '$got'"
echo "PASS: two checkouts give the same package, stamped $want; SOURCE_DATE_EPOCH overrides it"
