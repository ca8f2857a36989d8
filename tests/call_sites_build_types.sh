#!/bin/sh
# Builds the program once in each CMake build type, without the tests, with
# the program as written beside it, and checks each with call_sites.sh: the
# compiler copies, inlines and merges code differently at each optimisation
# level.
#
#   tests/call_sites_build_types.sh SOURCE_DIR WORK_DIR [BUILD_TYPE...]
set -eu

if [ $# -lt 2 ]; then
  echo "usage: $0 SOURCE_DIR WORK_DIR [BUILD_TYPE...]" >&2
  exit 2
fi
source_dir=$1
work=$2
shift 2
[ $# -gt 0 ] || set -- Debug Release RelWithDebInfo MinSizeRel

# Two processors, as ctest was told, or one where ARRAYS_JOBS says so.
jobs=2
[ "${ARRAYS_JOBS:-}" != 1 ] || jobs=1

status=0
for type in "$@"; do
  build=$work/$type
  cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE="$type" \
    -DARRAYS_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target arrays arrays_as_written -j"$jobs" >/dev/null
  type_status=0
  sh "$source_dir/tests/call_sites.sh" "$build/arrays" "$build/arrays_as_written" ||
    type_status=$?
  # Where the check does not apply to this processor's code, it applies to
  # no build type.
  [ "$type_status" != 77 ] || exit 77
  [ "$type_status" = 0 ] || status=1
done
exit "$status"
