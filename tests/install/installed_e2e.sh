#!/bin/sh
# The end-to-end suite against an installed program: the suite is built from
# the sources in a folder of its own and run on PROGRAM, a stripped one as
# the package has it. The source package's e2e test (debian/tests) runs it
# on /usr/bin/arrays.
# Usage: installed_e2e.sh SOURCE_DIR PROGRAM SCRATCH_DIR
#
# Time limits are ARRAYS_TEST_TIME_FACTOR times their usual length, 5 unless
# set, as in the package's own build; the build runs ARRAYS_JOBS jobs, every
# processor unless set.
set -eu
source=$1 program=$2 scratch=$3
. "$(dirname "$0")/../lib.sh"
need cmake
jobs=${ARRAYS_JOBS:-$(nproc 2>/dev/null || echo 2)}
export ARRAYS_TEST_TIME_FACTOR="${ARRAYS_TEST_TIME_FACTOR:-5}"

build=$scratch/e2e-build
mkdir -p "$build"
echo "building the end-to-end suite in $build"
{
  cmake -S "$source" -B "$build" -DARRAYS_BUILD_TESTS=ON &&
    cmake --build "$build" --target arrays_e2e --parallel "$jobs"
} >"$build/build.log" 2>&1 || { cat "$build/build.log" >&2; fail "the suite does not build"; }
echo "running it on $program"
"$build/tests/e2e/arrays_e2e" --profile=posix -- "$program"
