#!/bin/sh
# Reads the calls of a built program: the one reading of its disassembly that
# tests/call_sites.sh and the suites' checks of failure addresses share.
#
#   sh tests/support/calls.sh PROGRAM [OBJDUMP]
#
# PROGRAM is an ELF or a PE file that keeps its symbols; OBJDUMP the objdump
# that reads it (default objdump). Prints, tab-separated:
#
#   image  START                          where the file's image begins
#   call   RETURN_POINT  CALLER  CALLEE   a call of the start of a function
#   jump   RETURN_POINT  CALLER  CALLEE   a jump there from another function
#
# START and RETURN_POINT are hexadecimal link-time addresses (a reported
# failure address is counted from START); RETURN_POINT is the address of
# the instruction after the call or jump. CALLER is the function the
# instruction is in, CALLEE the one it goes to, as objdump demangles them
# and without the suffixes of the compiler's partial copies (" [clone
# .cold]", ".isra.0"). A jump from a function to its own start is a loop and
# is left out; so are indirect calls, whose target the listing does not
# name.
#
# It reads x86 code (32 and 64 bits, ELF and PE) and 64-bit Arm code. For
# any other processor that objdump names it says so on stderr, "does not
# apply: ...", and exits with status 77; where objdump cannot read PROGRAM
# or names no format for it, status 1.
set -eu

if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [OBJDUMP]" >&2
  exit 2
fi
program=$1
objdump=${2:-objdump}
# objdump's own words ("file format") in English, whatever the caller's
# locale: the Windows leg runs in a Russian one.
LC_ALL=C
export LC_ALL

headers=$("$objdump" -p "$program") || {
  echo "calls: $objdump cannot read $program" >&2
  exit 1
}
format=$(printf '%s\n' "$headers" | sed -n 's/.*file format \([^ ]*\)$/\1/p' | head -n 1)
# The processor's calls and jumps, as the mnemonics objdump shows: x86's
# call and jmp with their size suffixes and its conditional jumps; Arm's bl,
# and b, b.COND, cbz, cbnz, tbz and tbnz, whose target comes after their
# other operands.
case $format in
  elf32-i386 | elf64-x86-64 | elf32-x86-64 | pe-i386 | pei-i386 | pe-x86-64 | pei-x86-64)
    calls='call[lqw]?' jumps='j[a-z]+' ;;
  elf64-littleaarch64 | elf64-bigaarch64)
    calls='bl' jumps='b|b\.[a-z]+|cbn?z|tbn?z' ;;
  '')
    echo "calls: $objdump names no file format for $program" >&2
    exit 1 ;;
  *)
    echo "calls: does not apply: only x86 and 64-bit Arm code is read, and $program is $format" >&2
    exit 77 ;;
esac

listing=$(mktemp "${TMPDIR:-/tmp}/calls.XXXXXX")
trap 'rm -f "$listing"' EXIT
trap 'exit 1' HUP INT TERM
"$objdump" -d -C --no-show-raw-insn "$program" >"$listing" || {
  echo "calls: $objdump cannot disassemble $program" >&2
  exit 1
}

# The image starts at the first LOAD segment (ELF) or at ImageBase (PE).
printf '%s\n' "$headers" | awk '
  $1 == "ImageBase" { print "image\t" $2; exit }
  $1 == "LOAD" && $4 == "vaddr" { sub(/^0x/, "", $5); print "image\t" $5; exit }'

awk -v calls="^($calls)\$" -v jumps="^($jumps)\$" '
  function bare(name) {
    sub(/ \[clone .*/, "", name)
    return name
  }
  # "0000000000001100 <name>:" starts a function.
  /^[0-9a-f]+ <.*>:$/ {
    caller = $0
    sub(/^[0-9a-f]+ </, "", caller)
    sub(/>:$/, "", caller)
    caller = bare(caller)
    next
  }
  # "    1305:<TAB>call   30e0 <name>": an instruction.
  /^ *[0-9a-f]+:\t/ {
    address = $0
    sub(/^ */, "", address)
    sub(/:.*/, "", address)
    # The call or jump before this instruction returns here.
    if (pending != "") {
      print kind "\t" address "\t" pending
      pending = ""
    }
    instruction = $0
    sub(/^[^\t]*\t/, "", instruction)
    # Arm listings may end with a comment: "b.ne 400078 <f>  // b.any".
    sub(/[ \t]+\/\/ .*$/, "", instruction)
    mnemonic = instruction
    sub(/[ \t].*/, "", mnemonic)
    is_call = mnemonic ~ calls
    if (!is_call && mnemonic !~ jumps) next
    # A direct target is an address and its symbol, after any other
    # operands: "30e0 <name>", "x0, 4005d0 <name>"; not an offset into a
    # function ("<name+0x4f>"), not an indirect target ("*0x10ee2(%rip)").
    operands = substr(instruction, length(mnemonic) + 1)
    sub(/^[ \t]+/, "", operands)
    if (operands !~ /^([^ ]+, )*[0-9a-f]+ <.*>$/ || operands ~ /\+0x[0-9a-f]+>$/) next
    callee = operands
    sub(/^([^ ]+, )*[0-9a-f]+ </, "", callee)
    sub(/>$/, "", callee)
    callee = bare(callee)
    if (!is_call && callee == caller) next
    kind = is_call ? "call" : "jump"
    pending = caller "\t" callee
  }' "$listing"
