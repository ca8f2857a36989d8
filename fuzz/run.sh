#!/usr/bin/env bash
# Builds the fuzz target with clang (libFuzzer, ASan, UBSan) and fuzzes the
# whole dialogue for a bounded time. Fails on any crash, hang (an input that
# runs longer than 10 s), sanitizer report or check failure; the input that
# caused it is left in BUILD_DIR/artifacts/.
#
#   fuzz/run.sh [SECONDS [LIBFUZZER_FLAGS...]]    (default: 60 seconds)
#
# The seeds in fuzz/corpus stay as they are; what the fuzzer finds goes to
# BUILD_DIR/corpus and is used again by the next run in the same build dir.
# BUILD_DIR is $FUZZ_BUILD_DIR, or build-fuzz. The build runs $ARRAYS_JOBS
# jobs at once, every processor unless set; the fuzzing itself is one
# process unless LIBFUZZER_FLAGS say otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/lib.sh
need "${FUZZ_CXX:-clang++}" cmake

seconds=${1:-60}
shift || true
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${ARRAYS_JOBS:-$(nproc 2>/dev/null || echo 2)}

# A test build: warnings are errors.
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build "$build" -j"$jobs"

mkdir -p "$build/corpus" "$build/artifacts"
# The fuzzer's progress lines go to a log; its end (the final statistics, or
# the report of what went wrong) is shown either way.
log="$build/fuzz.log"
status=0
"$build/arrays_fuzz" \
  -max_total_time="$seconds" \
  -timeout=10 \
  -rss_limit_mb=2048 \
  -dict=fuzz/arrays.dict \
  -artifact_prefix="$build/artifacts/" \
  -print_final_stats=1 \
  "$@" \
  "$build/corpus" fuzz/corpus >"$log" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then
  tail -n 15 "$log"
else
  tail -n 80 "$log"
fi
expect_status 0 "$status" "the fuzzer (the whole log is $log)"
