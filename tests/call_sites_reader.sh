#!/bin/sh
# Checks the reader of a program's calls, tests/support/calls.sh, on small
# programs written in assembly for each processor it reads: x86-64, i686 and
# 64-bit Arm. Each call or jump there is the last instruction of a function
# of its own, so its return point is where the next function starts, as nm
# tells. Calls and jumps to a function's start must be listed, with the
# callee's name less its clone suffix; indirect ones, calls into a
# function's middle and a function's jump to its own start must not,
# whatever the locale. A
# program for another processor (RISC-V, made by clang) must be declared
# not applicable: status 77 and the reason.
#
#   tests/call_sites_reader.sh WORK_DIR
set -eu

if [ $# -lt 1 ]; then
  echo "usage: $0 WORK_DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
work=$1
rm -rf "$work"
mkdir -p "$work"
need as ld nm readelf objdump clang \
  aarch64-linux-gnu-as aarch64-linux-gnu-ld aarch64-linux-gnu-objdump

# The functions of each program, in this order; the words in capitals are
# the processor's instructions, filled in for each below (MORE_JUMPS: its
# other kinds of jump).
# "_Z6readeri.part.0" is a partial copy of reader(int), as the compiler
# names one.
template='  .text
  .globl _start
reader:
  NOP
  RET
_Z6readeri.part.0:
  RET
site_call:
  CALL reader
site_clone:
  CALL _Z6readeri.part.0
site_jump:
  JUMP reader
site_conditional:
  CONDITIONAL reader
MORE_JUMPS
site_indirect:
  INDIRECT
site_middle:
  CALL MIDDLE
site_loop:
  JUMP site_loop
_start:
  RET'
# What the reader must list, as "kind next-function caller callee", where
# the next function's start is the return point.
calls='call site_clone site_call reader
call site_jump site_clone reader(int)
jump site_conditional site_jump reader'

# check NAME AS LD OBJDUMP SED_SCRIPT MORE_CALLS: assembles and links the
# template with SED_SCRIPT's instructions, and compares what the reader
# lists with the calls above and MORE_CALLS.
check() {
  name=$1
  printf '%s\n' "$template" | sed "$5" >"$work/$name.s"
  $2 -o "$work/$name.o" "$work/$name.s" || fail "$name: cannot assemble $work/$name.s"
  $3 -o "$work/$name" "$work/$name.o" || fail "$name: cannot link $work/$name.o"
  nm "$work/$name" >"$work/$name.symbols"
  start=$(readelf -lW "$work/$name" | awk '$1 == "LOAD" { print $3; exit }')
  # Addresses as numbers in hexadecimal, without 0x or leading zeros.
  printf '%s\n%s\n' "$calls" "$6" |
    awk -v start="$start" -v symbols="$work/$name.symbols" '
      function bare(hex) {
        sub(/^0x/, "", hex)
        sub(/^0+/, "", hex)
        return hex == "" ? "0" : hex
      }
      BEGIN {
        while ((getline line < symbols) > 0) {
          split(line, part, " ")
          address[part[3]] = bare(part[1])
        }
        print "image\t" bare(start)
      }
      { print $1 "\t" address[$2] "\t" $3 "\t" $4 }' >"$work/$name.expected"
  reader_status=0
  # In a Russian locale, as the Windows leg runs it, where objdump's
  # messages are Russian too (where the machine has that locale).
  LC_ALL=ru_RU.UTF-8 sh "$here/support/calls.sh" "$work/$name" "$4" \
    >"$work/$name.listed" 2>"$work/$name.err" || reader_status=$?
  expect_status 0 "$reader_status" "$name: calls.sh" "$work/$name.err"
  awk -F '\t' -v OFS='\t' '{ sub(/^0+/, "", $2); if ($2 == "") $2 = "0"; print }' \
    "$work/$name.listed" | same_bytes "$work/$name.expected" - \
    "$name: calls.sh lists other calls than the program has"
  echo "call_sites_reader: $name: every call and jump read"
}

x86='/^MORE_JUMPS$/d; s/NOP/nop/; s/RET/ret/; s/CALL/call/; s/JUMP/jmp/
  s/CONDITIONAL/jne/; s/MIDDLE/reader+1/'
check x86-64 as ld objdump "$x86; s/INDIRECT/call *%rax; jmp *%rax/" \
  'jump site_indirect site_conditional reader'
check i686 'as --32' 'ld -m elf_i386' objdump "$x86; s/INDIRECT/call *%eax; jmp *%eax/" \
  'jump site_indirect site_conditional reader'
# Arm's compare-and-branch and test-and-branch name their target after
# their other operands.
check aarch64 aarch64-linux-gnu-as aarch64-linux-gnu-ld aarch64-linux-gnu-objdump \
  's/^MORE_JUMPS$/site_compare:\n  cbz x0, reader\nsite_test:\n  tbnz w0, #3, reader/
   s/NOP/nop/; s/RET/ret/; s/CALL/bl/; s/JUMP/b/; s/CONDITIONAL/b.ne/
   s/MIDDLE/reader+4/; s/INDIRECT/blr x1; br x1/' \
  'jump site_compare site_conditional reader
jump site_test site_compare reader
jump site_indirect site_test reader'

# Another processor's program: the reader does not apply, and says why.
echo 'int f(int x) { return x; }' >"$work/riscv.c"
clang --target=riscv64-linux-gnu -c -o "$work/riscv.o" "$work/riscv.c" ||
  fail "clang cannot make a RISC-V object"
reader_status=0
sh "$here/support/calls.sh" "$work/riscv.o" >/dev/null 2>"$work/riscv.err" || reader_status=$?
expect_status 77 "$reader_status" "riscv64: calls.sh" "$work/riscv.err"
grep -q '^calls: does not apply: ' "$work/riscv.err" ||
  fail "riscv64: calls.sh gives no reason: $(cat "$work/riscv.err")"
echo "call_sites_reader: riscv64: $(cat "$work/riscv.err")"
