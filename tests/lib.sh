# Sourced by every shell test: the few verbs they share. POSIX sh.
#
#   fail MESSAGE...
#       "FAIL: MESSAGE" on stderr and exit status 1. A script that has more
#       to show sets fail_prefix (in place of "FAIL") or defines on_fail,
#       which runs first.
#   skip_or_fail REASON...
#       The test cannot run here. Under ARRAYS_EVERY_CASE_MUST_RUN=1 every
#       test must run, so this is a failure: "FAIL: REASON
#       (ARRAYS_EVERY_CASE_MUST_RUN=1: it must run)", status 1.
#       Elsewhere "SKIP: REASON" and exit status $skip_status: 77, what ctest
#       counts as a skip, unless the script has set another. A leg of
#       tests/check sets 0, and then the reason also goes, as a line
#       "skipped: REASON", to the file ARRAYS_LEG_NOTES names, for the
#       summary. A test that ctest runs adds a line to the file ARRAYS_SKIPS
#       names, as the C++ suites do for each skipped case (RecordSkipsFor in
#       tests/support/expect.h).
#   not_applicable REASON...
#       The test does not apply to what it was given (a program for a
#       processor whose code it cannot read): no machine could run it, so
#       it is skipped under ARRAYS_EVERY_CASE_MUST_RUN=1 too. "SKIP: does
#       not apply: REASON", a line for the file ARRAYS_SKIPS names, and
#       exit status 77. A shell test's SKIP_RETURN_CODE in ctest is 77.
#   need TOOL...
#       skip_or_fail unless every TOOL is on PATH.
#   same_bytes WANT GOT WHAT
#       Fails with WHAT unless files WANT and GOT hold the same bytes (GOT
#       may be -, standard input). It says where they part and shows both
#       there: as a unified diff where both are UTF-8 text of whole lines
#       (no control character but tab and line feed, so no CR), as od -c
#       from a little before the first difference otherwise.
#   expect_status WANT GOT WHAT [STDERR_FILE]
#       Fails unless exit status GOT is WANT: "WHAT: exit status GOT, want
#       WANT", after the text of STDERR_FILE where one is named.

fail() {
  if command -v on_fail >/dev/null 2>&1; then on_fail; fi
  echo "${fail_prefix:-FAIL}: $*" >&2
  exit 1
}

skip_or_fail() {
  if [ "${ARRAYS_EVERY_CASE_MUST_RUN:-}" = 1 ]; then
    echo "FAIL: $* (ARRAYS_EVERY_CASE_MUST_RUN=1: it must run)" >&2
    exit 1
  fi
  echo "SKIP: $*"
  if [ -n "${ARRAYS_SKIPS:-}" ] && [ "${skip_status:-77}" != 0 ]; then
    echo "shell ${0##*/}: this machine lacks it: $*" >>"$ARRAYS_SKIPS"
  fi
  if [ "${skip_status:-77}" = 0 ] && [ -n "${ARRAYS_LEG_NOTES:-}" ]; then
    echo "skipped: $*" >>"$ARRAYS_LEG_NOTES"
  fi
  exit "${skip_status:-77}"
}

not_applicable() {
  echo "SKIP: does not apply: $*"
  if [ -n "${ARRAYS_SKIPS:-}" ]; then
    echo "shell ${0##*/}: does not apply: $*" >>"$ARRAYS_SKIPS"
  fi
  exit 77
}

need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip_or_fail "$tool is not installed"
  done
}

same_bytes() {
  lib_want=$1 lib_got=$2
  if [ "$lib_got" = - ]; then
    lib_got=$(mktemp)
    cat >"$lib_got"
    lib_parting=$(cmp -- "$lib_want" "$lib_got" 2>&1) || {
      lib_show_parting "$lib_want" "$lib_got" "$lib_parting"
      rm -f "$lib_got"
      fail "$3"
    }
    rm -f "$lib_got"
    return 0
  fi
  lib_parting=$(cmp -- "$lib_want" "$lib_got" 2>&1) ||
    { lib_show_parting "$lib_want" "$lib_got" "$lib_parting"; fail "$3"; }
}

lib_is_text() {
  [ -f "$1" ] && ! LC_ALL=C grep -q "$(printf '[\001-\010\013-\037\177]')" "$1" &&
    iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1
}

# lib_show_parting WANT GOT CMP_SAID: on stderr, where and how two files part.
lib_show_parting() {
  echo "$3" >&2
  if lib_is_text "$1" && lib_is_text "$2"; then
    diff -u "$1" "$2" >&2 || :
    return
  fi
  # cmp says "differ: byte N, line L" or "EOF on FILE after byte N": show 32
  # bytes before that and 64 from there, of each.
  lib_at=$(printf '%s\n' "$3" | sed -n 's/.* byte \([0-9]*\).*/\1/p')
  lib_from=$((${lib_at:-1} > 33 ? ${lib_at:-1} - 33 : 0))
  for lib_side in "want:$1" "got:$2"; do
    echo "${lib_side%%:*} (od -c from byte $((lib_from + 1)) of ${lib_side#*:}):" >&2
    od -A d -c -j "$lib_from" -N 96 -- "${lib_side#*:}" >&2 || :
  done
}

expect_status() {
  [ "$2" = "$1" ] && return 0
  [ -z "${4:-}" ] || [ ! -s "$4" ] || cat -- "$4" >&2
  fail "$3: exit status $2, want $1"
}
