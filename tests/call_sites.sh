#!/bin/sh
# Reads a built program back and checks where it can place a failure. A
# failure is reported at the return point of the call that detected it, in a
# function that reads its own return point (failures/call_site.h). So each
# call of such a function in the source must be exactly one call instruction
# of the program: not inlined away, not copied, not merged with another call
# (the two would share one return point), and not made as a jump (its return
# point would be in a caller further up).
#
#   tests/call_sites.sh PROGRAM AS_WRITTEN [OBJDUMP]
#
# PROGRAM is the Linux or the Windows build; AS_WRITTEN the program as
# written (target arrays_as_written) of the same build: the same sources
# compiled at -O0, where the compiler makes each call of the source one call
# instruction and inlines none, and where each function that reads its return
# point calls failures::ReadsReturnPoint(). OBJDUMP is the objdump that reads
# both (default objdump). Both must keep their symbols.
#
# The calls of those functions in AS_WRITTEN, and the function that holds
# each, are what the source has. Each call instruction of PROGRAM is matched
# with one of them in the same function, or in a function that AS_WRITTEN
# reaches from there, directly or through others: that one was inlined. The
# counts must come out even, so a caller inlined in two places, or inlined
# with its own copy kept, fails as a copied call does.
set -eu

if [ $# -lt 2 ]; then
  echo "usage: $0 PROGRAM AS_WRITTEN [OBJDUMP]" >&2
  exit 2
fi
program=$1
as_written=$2
objdump=${3:-objdump}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/call_sites.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM

# Every call or jump to the start of a function of a program, as
# "caller<TAB>callee<TAB>kind", read by tests/support/calls.sh. Where that
# reader cannot read the program's processor, the check does not apply.
calls() {
  reader_status=0
  sh "$here/support/calls.sh" "$1" "$objdump" >"$work/calls" 2>"$work/calls.err" ||
    reader_status=$?
  case $reader_status in
    0) ;;
    77) not_applicable "$(sed -n 's/^calls: does not apply: //p' "$work/calls.err")" ;;
    *) cat "$work/calls.err" >&2; exit 1 ;;
  esac
  awk -F '\t' '$1 == "call" || $1 == "jump" { print $3 "\t" $4 "\t" $1 }' \
    "$work/calls" >"$2"
}
calls "$as_written" "$work/as_written"
calls "$program" "$work/program"

# Matches the program's calls of the functions that read their return point
# with those of the program as written. Writes the two lists as
# "caller<TAB>callee<TAB>count" to found and expected, notes to stdout, and
# complaints to stderr.
status=0
awk -F '\t' -v expected="$work/expected" -v found="$work/found" '
  FILENAME == ARGV[1] {
    if ($2 ~ /^failures::ReadsReturnPoint\(/) reads[$1] = 1
    calls[++ncalls] = $1 "\t" $2
    next
  }
  { program[++nprogram] = $0 }
  END {
    for (f in reads) nreaders++
    if (nreaders == 0) {
      print "call_sites: no function of the program as written reads its return point" > "/dev/stderr"
      exit 1
    }
    # The source calls of those functions, and who calls whom.
    for (c = 1; c <= ncalls; c++) {
      split(calls[c], part, "\t")
      holder = part[1]; callee = part[2]
      callers[callee] = callers[callee] SUBSEP holder
      if (callee in reads) want[holder "\t" callee]++
    }
    for (k in want) {
      printf "%s\t%d\n", k, want[k] > expected
      split(k, part, "\t")
      holder = part[1]
      if (holder in reached) continue
      # Every function that calls the holder, directly or through others:
      # the holder can have been inlined into each of them.
      reached[holder] = 1
      queue = callers[holder]
      while (queue != "") {
        m = split(queue, items, SUBSEP)
        queue = ""
        for (t = 2; t <= m; t++) {
          if ((items[t] "\t" holder) in outer) continue
          outer[items[t] "\t" holder] = 1
          queue = queue callers[items[t]]
        }
      }
    }

    for (i = 1; i <= nprogram; i++) {
      split(program[i], part, "\t")
      caller = part[1]; callee = part[2]; kind = part[3]
      if (!(callee in reads)) continue
      if (kind == "jump") {
        print "call_sites: " caller " jumps to " callee ": its return point would not be in " caller > "/dev/stderr"
        status = 1
        continue
      }
      if (!((caller "\t" callee) in have)) nfound++
      have[caller "\t" callee]++
    }
    if (nfound == 0) {
      print "call_sites: no calls found: are the symbols stripped?" > "/dev/stderr"
      exit 1
    }
    for (k in have) printf "%s\t%d\n", k, have[k] > found

    # Each call instruction takes one source call of its callee: from the
    # function it is in, else from a function that can have been inlined
    # there.
    for (k in want) left[k] = want[k]
    for (k in have) {
      unmatched[k] = have[k]
      if (k in left) {
        m = (left[k] < unmatched[k]) ? left[k] : unmatched[k]
        left[k] -= m; unmatched[k] -= m
      }
    }
    for (k in unmatched) {
      split(k, part, "\t")
      caller = part[1]; callee = part[2]
      for (h in left) {
        if (unmatched[k] == 0) break
        split(h, source, "\t")
        if (source[2] != callee || left[h] == 0 || !((caller "\t" source[1]) in outer)) continue
        m = (left[h] < unmatched[k]) ? left[h] : unmatched[k]
        left[h] -= m; unmatched[k] -= m
        print "call_sites: " source[1] " is inlined into " caller ", with its call of " callee
      }
      if (unmatched[k] > 0) {
        print "call_sites: " unmatched[k] " call(s) of " callee " in " caller " beyond those of the source" > "/dev/stderr"
        status = 1
      }
    }
    for (h in left) if (left[h] > 0) {
      split(h, source, "\t")
      print "call_sites: " left[h] " call(s) of " source[2] " in " source[1] " of the source made by no call instruction" > "/dev/stderr"
      status = 1
    }
    exit status
  }' "$work/as_written" "$work/program" || status=$?

if [ "$status" -ne 0 ]; then
  sort "$work/found" >"$work/found.sorted" 2>/dev/null || : >"$work/found.sorted"
  sort "$work/expected" >"$work/expected.sorted" 2>/dev/null || : >"$work/expected.sorted"
  echo "call_sites: the calls in $program and in the source (< program, > source):" >&2
  diff "$work/found.sorted" "$work/expected.sorted" >&2 || true
  exit 1
fi
echo "call_sites: each call that can place a failure is one call in $program"
