#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build directory of its own, runs the whole
# ctest suite there, and fails on any test failure or sanitizer report.
#
#   tests/sanitize.sh [BUILD_DIR]            (default: build-sanitize)
#
# A sanitizer report stops the process (-fno-sanitize-recover=all,
# halt_on_error) with exit status 86, which no test expects. AddressSanitizer
# reports also go to log files that this script looks for afterwards, so one
# in a child whose status a test ignores still fails the run; UBSan reports
# (which the gcc runtime prints on stderr in this combination) fail the test
# through the status and the test's check of stderr.
#
# Under a sanitizer everything runs several times slower, so every time limit
# of the tests, ctest's and the suites' own, is ARRAYS_TEST_TIME_FACTOR times
# its usual length (4 unless set). Warnings are errors in these builds.
# ARRAYS_JOBS, where set, is the number of jobs for the build and for ctest
# (default: every processor).
#
# Left out here: the tests that run the program under a memory limit
# (RLIMIT_AS, RLIMIT_DATA), since AddressSanitizer cannot reserve its shadow
# memory there, and the tests whose work does not change with a sanitizer:
# the check of the other build types, the build without GoogleTest and the
# source package, which build plain copies of their own, and the Debian
# package, which packs the files. They run in the plain build. Their names match SANITIZE_EXCLUDE.
# The tests
# that run the program under strace (names matching SANITIZE_PTRACE) run in a
# second pass without leak detection, which cannot work under ptrace.
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/lib.sh

build=${1:-build-sanitize}
jobs=${ARRAYS_JOBS:-$(nproc 2>/dev/null || echo 2)}
time_factor=${ARRAYS_TEST_TIME_FACTOR:-4}
exclude=${SANITIZE_EXCLUDE:-'^e2e\.FailureReport\.(StorageTheSystemRefusesIsOutOfMemory|TheSizeTestAndTheBlockRequestReportTheirOwnCalls|EveryRunUnderAMemoryLimitEndsWithItsReportOrItsNormalEnd|ASortWithNoRoomToCountStillSorts)$|^call_sites\.build_types$|^install\.(without_gtest|deb_package|deb_reproducible|source_package)$'}
ptrace=${SANITIZE_PTRACE:-'[Ss]trace'}

sanitizers=address,undefined
flags="-fsanitize=$sanitizers -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARRAYS_BUILD_TESTS=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DARRAYS_TEST_TIME_FACTOR="$time_factor" \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers"
cmake --build "$build" -j"$jobs"

# The summary of tests/check names what was left out here.
if [ -n "${ARRAYS_LEG_NOTES:-}" ]; then
  left_out=$(ctest --test-dir "$build" -N -R "$exclude" | sed -n 's/^ *Test *#[0-9]*: //p')
  echo "left out here, run in the plain build:" $left_out >>"$ARRAYS_LEG_NOTES"
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

asan="halt_on_error=1:exitcode=86:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1:log_path=$logs/asan"
export UBSAN_OPTIONS="halt_on_error=1:exitcode=86:print_stacktrace=1:log_path=$logs/ubsan"

status=0
ASAN_OPTIONS="$asan:detect_leaks=1" \
  ctest --test-dir "$build" --output-on-failure -j"$jobs" \
    -E "$exclude|$ptrace" || status=$?
ASAN_OPTIONS="$asan:detect_leaks=0" \
  ctest --test-dir "$build" --output-on-failure -j"$jobs" \
    -E "$exclude" -R "$ptrace" --no-tests=error || status=$?

if compgen -G "$logs/*" >/dev/null; then
  for log in "$logs"/*; do
    echo "--- $log" >&2
    cat "$log" >&2
  done
  fail "sanitizer reports (above)"
fi
expect_status 0 "$status" "ctest under the sanitizers"
