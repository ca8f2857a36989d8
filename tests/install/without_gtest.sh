#!/bin/sh
# The first command a newcomer runs, on a machine without GoogleTest and
# without gzip: configuring says in one line that the tests are off and why,
# and in one line that installing needs gzip; the build gives the program,
# and the program runs; installing stops and names gzip. With the tests asked
# for (ARRAYS_BUILD_TESTS=ON, as tests/check does) configuring fails instead.
# CMAKE_DISABLE_FIND_PACKAGE_GTest makes CMake behave as if GoogleTest were
# not installed. gzip is hidden: PATH becomes a folder of links to every
# program on PATH but gzip, and CMake looks for programs on PATH alone
# (hide_tools.sh).
# Usage: without_gtest.sh CMAKE GENERATOR CXX_COMPILER SOURCE_DIR SCRATCH_DIR
set -eu
cmake=$1 generator=$2 cxx=$3 source=$4 scratch=$5
. "$(dirname "$0")/dialogue.sh"
. "$(dirname "$0")/hide_tools.sh"

# Two processors, as ctest was told, or one where ARRAYS_JOBS says so.
jobs=2
[ "${ARRAYS_JOBS:-}" != 1 ] || jobs=1

rm -rf "$scratch" && mkdir -p "$scratch"
hidden=$scratch/bin
path_without "$hidden" gzip

configure() {
  PATH=$hidden "$cmake" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF \
    -S "$source" "$@"
}

build=$scratch/build
configure -B "$build" >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log" >&2; fail "configuring without GoogleTest failed"; }
# (Lines with the scratch directory in them are left out: its name has "gtest".)
said=$(grep -v -F "$scratch" "$scratch/configure.log" | grep -i -E 'gtest|googletest' || :)
want='-- Tests off: GoogleTest not found (Debian package libgtest-dev); building the program only'
[ "$said" = "$want" ] || { cat "$scratch/configure.log" >&2; fail "configure said '$said', want the one line '$want'"; }
said=$(grep -i 'gzip' "$scratch/configure.log" || :)
want='-- gzip not found (Debian package gzip): installing and packaging need it, building the program does not'
[ "$said" = "$want" ] || { cat "$scratch/configure.log" >&2; fail "configure said '$said', want the one line '$want'"; }
! grep -q -i 'warning' "$scratch/configure.log" || { cat "$scratch/configure.log" >&2; fail "configure warns"; }

PATH=$hidden "$cmake" --build "$build" --parallel "$jobs" >"$scratch/build.log" 2>&1 ||
  { cat "$scratch/build.log" >&2; fail "the build without GoogleTest and gzip failed"; }
[ ! -e "$build/tests" ] || fail "the tests were configured all the same"
check_dialogue "$build/arrays" "$scratch"

status=0
PATH=$hidden "$cmake" --install "$build" --prefix "$scratch/root" >"$scratch/install.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "installing without gzip succeeded"
grep -q 'Installing needs gzip' "$scratch/install.log" ||
  { cat "$scratch/install.log" >&2; fail "the failed install does not name gzip"; }

status=0
configure -B "$scratch/required" -DARRAYS_BUILD_TESTS=ON >"$scratch/required.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "ARRAYS_BUILD_TESTS=ON configured without GoogleTest"
grep -q 'GTest' "$scratch/required.log" ||
  { cat "$scratch/required.log" >&2; fail "the failure with ARRAYS_BUILD_TESTS=ON does not name GTest"; }
echo "PASS: without GoogleTest and gzip the program builds and runs, installing names gzip, and ARRAYS_BUILD_TESTS=ON fails"
