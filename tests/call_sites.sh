#!/bin/sh
# Reads a built program back and checks where it can place a failure. A
# failure is reported at the return point of the call that detected it, so
# every such call of the source must be one call instruction of the program,
# made from the function that holds it in the source: not a copy on another
# path, not inlined into several callers, not merged with a look-alike, and
# not a jump (a call turned into a jump returns to a caller further up).
#
#   tests/call_sites.sh PROGRAM [OBJDUMP]
#
# PROGRAM is the Linux or the Windows build; OBJDUMP the objdump that reads
# it (default objdump). The program must keep its symbols.
set -eu

if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [OBJDUMP]" >&2
  exit 2
fi
program=$1
objdump=${2:-objdump}

# caller, callee, number of calls: the source's calls of the five console
# operations, and of the size test and the block request of the array.
expected='driver::Run console::WritePrompt 1
driver::Run console::ReadInteger 1
driver::Run exercises::CreateArray 1
driver::Run console::WriteLabelled 1
driver::Run console::WaitForEnter 1
exercises::CreateArray exercises::TestSize 1
exercises::CreateArray exercises::RequestBlock 1
exercises::FillArray console::WritePrompt 2
exercises::FillArray console::ReadInteger 2
exercises::FillArray console::WriteLabelled 1
exercises::ReportMaximum console::WriteLabelled 2
exercises::ReportMinimum console::WriteLabelled 2
exercises::ReportOrder console::WriteCaption 3
exercises::PrintArray console::WriteLabelled 1
exercises::DeleteElement console::WriteCaption 1
exercises::DeleteElement console::ReadInteger 1'

listing=$("$objdump" -d -C --no-show-raw-insn "$program") || {
  echo "call_sites: $objdump cannot read $program" >&2
  exit 1
}

# Every call or jump to the start of one of those functions, as
# "caller callee kind", names without their parameters.
actual=$(printf '%s\n' "$listing" | awk '
  function bare(name) {
    gsub(/\(anonymous namespace\)::/, "", name)
    sub(/\(.*/, "", name)
    sub(/^_+/, "", name)
    return name
  }
  /^[0-9a-f]+ <.*>:$/ {
    caller = $0
    sub(/^[0-9a-f]+ </, "", caller)
    sub(/>:$/, "", caller)
    caller = bare(caller)
    next
  }
  /\t(call|jmp)[a-z]* .* <.*>$/ && !/\+0x[0-9a-f]+>$/ {
    kind = ($0 ~ /\tcall/) ? "call" : "jump"
    match($0, / <.*>$/)
    callee = bare(substr($0, RSTART + 2, RLENGTH - 3))
    # A jump from a function to its own start is a loop, not a call.
    if (kind == "jump" && callee == caller) next
    if (callee ~ /^console::(WritePrompt|WriteLabelled|WriteCaption|ReadInteger|WaitForEnter)$/ ||
        callee ~ /^exercises::(CreateArray|TestSize|RequestBlock)$/)
      print caller, callee, kind
  }')

if [ -z "$actual" ]; then
  echo "call_sites: no calls found in $program: are its symbols stripped?" >&2
  exit 1
fi
jumps=$(printf '%s\n' "$actual" | grep ' jump$' || true)
counted=$(printf '%s\n' "$actual" | grep ' call$' | sort | uniq -c |
  awk '{ print $2, $3, $1 }' | sort)
wanted=$(printf '%s\n' "$expected" | sort)

status=0
if [ -n "$jumps" ]; then
  echo "call_sites: calls made as jumps in $program:" >&2
  printf '  %s\n' "$jumps" >&2
  status=1
fi
if [ "$counted" != "$wanted" ]; then
  echo "call_sites: the calls in $program differ from the source's (< program, > source):" >&2
  diff "$(printf '%s\n' "$counted" >"${TMPDIR:-/tmp}/call_sites.$$"; echo "${TMPDIR:-/tmp}/call_sites.$$")" - <<EOT >&2 || true
$wanted
EOT
  rm -f "${TMPDIR:-/tmp}/call_sites.$$"
  status=1
fi
[ "$status" -eq 0 ] && echo "call_sites: each call that can place a failure is one call in $program"
exit "$status"
