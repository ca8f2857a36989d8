# Sourced by the test scripts: what a test does when it cannot run here.
#
#   skip_or_fail REASON...
#
# Under CI=true every test must run, so this is a failure: "FAIL: REASON" on
# stderr and exit status 1. Elsewhere the test is skipped: "SKIP: REASON" and
# exit status $skip_status, which is 77, what ctest counts as a skip, unless
# the script has set another. A leg of tests/check sets 0, and then also
# leaves "skipped: REASON" in the file ARRAYS_LEG_NOTES names, for the
# summary.
skip_or_fail() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: $* (under CI=true it must run)" >&2
    exit 1
  fi
  echo "SKIP: $*"
  if [ "${skip_status:-77}" = 0 ] && [ -n "${ARRAYS_LEG_NOTES:-}" ]; then
    echo "skipped: $*" >>"$ARRAYS_LEG_NOTES"
  fi
  exit "${skip_status:-77}"
}

# need TOOL...: skip_or_fail unless every TOOL is on PATH.
need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip_or_fail "$tool is not installed"
  done
}
