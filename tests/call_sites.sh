#!/bin/sh
# Reads a built program back and checks where it can place a failure. A
# failure is reported at the return point of the call that detected it, in a
# function that reads its own return point (failures/call_site.h). So each
# call of such a function in the source must be exactly one call instruction
# of the program: not inlined away, not copied, not merged with another call
# (the two would share one return point), and not made as a jump (its return
# point would be in a caller further up).
#
#   tests/call_sites.sh PROGRAM [OBJDUMP]
#
# PROGRAM is the Linux or the Windows build; OBJDUMP the objdump that reads
# it (default objdump). The program must keep its symbols.
#
# What it expects is read from the sources beside this script: in the .cpp
# files under driver/, exercises/ and console/, the functions whose body uses
# ARRAYS_RETURN_POINT(), and each call of them, with the function that holds
# it (a function defined at namespace level; a call anywhere else fails the
# check). Each call instruction of the program is matched with a call of the
# source in the same function, or in a function that the source reaches from
# there, directly or through others: that one was inlined. The counts must
# come out even, so a caller inlined in two places, or inlined with its own
# copy kept, fails as a copied call does.
set -eu

if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [OBJDUMP]" >&2
  exit 2
fi
program=$1
objdump=${2:-objdump}
root=$(cd "$(dirname "$0")/.." && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/call_sites.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM

# The source, as lines of facts:
#   def F        F is defined (namespaces joined by ::, anonymous ones left out)
#   reads F      F's body reads its return point
#   call F NAME  F's body calls NAME (as written, last component only)
#   loose NAME   a call of NAME outside any function
# Strings, character literals and comments are blanked first. A function is
# a block opened at namespace level after a name and its parameter list.
for file in "$root"/driver/*.cpp "$root"/exercises/*.cpp "$root"/console/*.cpp; do
  [ -f "$file" ] || continue
  awk '
    function blank(line,   out, c, i, q) {
      out = ""
      for (i = 1; i <= length(line); i++) {
        c = substr(line, i, 1)
        if (in_block) {
          if (substr(line, i, 2) == "*/") { in_block = 0; i++ }
          continue
        }
        if (substr(line, i, 2) == "//") break
        if (substr(line, i, 2) == "/*") { in_block = 1; i++; continue }
        if (c == "\"" || c == "\047") {
          q = c
          for (i++; i <= length(line); i++) {
            c = substr(line, i, 1)
            if (c == "\\") { i++; continue }
            if (c == q) break
          }
          out = out q q
          continue
        }
        out = out c
      }
      return out
    }
    function scope(   s, k) {
      s = ""
      for (k = 1; k <= levels; k++) if (ns[k] != "") s = s ns[k] "::"
      return s
    }
    BEGIN {
      depth = 0; levels = 0; body = -1; other = -1; parens = 0; header = ""
      split("alignas decltype noexcept requires sizeof alignof static_assert throw __attribute__", words, " ")
      for (w in words) keyword[words[w]] = 1
    }
    /^[ \t]*#/ { next }
    {
      line = blank($0)
      # A namespace opens a level that is not a block of code.
      if (body < 0 && other < 0 && match(line, /^[ \t]*(inline[ \t]+)?namespace([ \t]+[A-Za-z_][A-Za-z_0-9:]*)?[ \t]*\{/)) {
        name = substr(line, RSTART, RLENGTH)
        sub(/^[ \t]*(inline[ \t]+)?namespace[ \t]*/, "", name)
        sub(/[ \t]*\{$/, "", name)
        ns[++levels] = name
        nsdepth[levels] = ++depth
        line = substr(line, RSTART + RLENGTH)
      } else if (body < 0 && other < 0 && line ~ /^[ \t]*(extern[ \t]*""[ \t]*)\{/) {
        sub(/^[^{]*\{/, "", line)
        ns[++levels] = ""
        nsdepth[levels] = ++depth
      }
      # A type, enum or union at namespace level is no function, even with
      # parentheses (alignas) before its brace.
      if (body < 0 && other < 0 && line ~ /^[ \t]*(template[ \t]*<.*>[ \t]*)?(struct|class|union|enum)[ \t]/) {
        header = ""; kind = "type"
      }
      n = length(line)
      for (i = 1; i <= n; i++) {
        c = substr(line, i, 1)
        if (c ~ /[A-Za-z_]/) {
          j = i
          while (j <= n && substr(line, j, 1) ~ /[A-Za-z_0-9:]/) j++
          word = substr(line, i, j - i)
          k = j
          while (k <= n && substr(line, k, 1) ~ /[ \t]/) k++
          before = (i > 1) ? substr(line, i - 1, 1) : ""
          if (k <= n && substr(line, k, 1) == "(" && before != "." && before != ">") {
            if (body >= 0) {
              last = word
              sub(/.*::/, "", last)
              print "call", function_name, last
            } else if (other >= 0) {
              last = word
              sub(/.*::/, "", last)
              print "loose", last
            } else if (parens == 0 && kind != "type" && !(word in keyword)) {
              header = word
            }
          }
          if (body >= 0 && word == "ARRAYS_RETURN_POINT") print "reads", function_name
          i = j - 1
          continue
        }
        if (c == "(") parens++
        else if (c == ")") parens--
        else if (c == ";" && body < 0 && other < 0 && parens == 0) { header = ""; kind = "" }
        else if (c == "{") {
          depth++
          if (body < 0 && other < 0) {
            if (header != "" && kind != "type") {
              function_name = scope() header
              print "def", function_name
              body = depth
            } else {
              other = depth
            }
            header = ""
          }
        } else if (c == "}") {
          if (body == depth) body = -1
          else if (other == depth) { other = -1; kind = "" }
          else if (levels > 0 && nsdepth[levels] == depth) levels--
          depth--
        }
      }
    }
  ' "$file"
done >"$work/source"

# Every call or jump to the start of a function of the program, as
# "caller callee kind", names without their parameters, clone suffixes or
# anonymous namespaces.
"$objdump" -d -C --no-show-raw-insn "$program" >"$work/listing" || {
  echo "call_sites: $objdump cannot read $program" >&2
  exit 1
}
awk '
  # The name up to its parameters, without template arguments or the
  # return type that a template'"'"'s name starts with.
  function bare(name,   out, c, i, angles) {
    gsub(/\(anonymous namespace\)::/, "", name)
    if (name ~ /operator/) {
      sub(/\(.*/, "", name)
    } else {
      out = ""
      angles = 0
      for (i = 1; i <= length(name); i++) {
        c = substr(name, i, 1)
        if (c == "<") angles++
        else if (c == ">") angles--
        else if (angles == 0 && c == "(") break
        else if (angles == 0) out = out c
      }
      name = out
      sub(/.* /, "", name)
    }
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
    print caller "\t" callee "\t" kind
  }' "$work/listing" >"$work/program"

# Matches the program's calls of the functions that read their return point
# with the source's. Writes the two lists as "caller callee count" to
# expected and found, notes to stdout, and complaints to stderr.
: >"$work/expected"
: >"$work/found"
status=0
awk -v expected="$work/expected" -v found="$work/found" '
  function last_part(name) { sub(/.*::/, "", name); return name }
  FILENAME == ARGV[1] {
    if ($1 == "def") {
      name = last_part($2)
      if (!(($2) in defined)) names[name] = names[name] " " $2
      defined[$2] = 1
    } else if ($1 == "reads") {
      reads[$2] = 1
    } else if ($1 == "call") {
      calls[++ncalls] = $2 " " $3
    } else if ($1 == "loose") {
      loose[$2]++
    }
    next
  }
  { program[++nprogram] = $0 }
  END {
    status = 0
    # The functions that read their return point, by the name they are
    # called by: two of one name could not be told apart by their calls.
    for (f in reads) {
      name = last_part(f)
      if (name in reader) {
        print "call_sites: " reader[name] " and " f " both read their return point" > "/dev/stderr"
        status = 1
      }
      reader[name] = f
      nreaders++
    }
    if (nreaders == 0) {
      print "call_sites: no function in the source reads its return point" > "/dev/stderr"
      exit 1
    }
    for (name in loose) if (name in reader) {
      print "call_sites: a call of " reader[name] " outside any function of the source" > "/dev/stderr"
      status = 1
    }
    # The source calls of those functions, and who calls whom (a name
    # resolves to every function of that name).
    for (c = 1; c <= ncalls; c++) {
      split(calls[c], part, " ")
      holder = part[1]; name = part[2]
      if (name in names) {
        m = split(names[name], targets, " ")
        for (t = 1; t <= m; t++) callers[targets[t]] = callers[targets[t]] " " holder
      }
      if (name in reader) want[holder " " reader[name]]++
    }
    for (k in want) {
      printf "%s %d\n", k, want[k] > expected
      split(k, part, " ")
      holder = part[1]
      if (holder in reached) continue
      # Every function that calls the holder, directly or through others:
      # the holder can have been inlined into each of them.
      reached[holder] = 1
      queue = callers[holder]
      while (queue != "") {
        m = split(queue, items, " ")
        queue = ""
        for (t = 1; t <= m; t++) {
          if ((items[t] " " holder) in outer) continue
          outer[items[t] " " holder] = 1
          queue = queue " " callers[items[t]]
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
      if (!((caller " " callee) in have)) nfound++
      have[caller " " callee]++
    }
    if (nfound == 0) {
      print "call_sites: no calls found: are the symbols stripped?" > "/dev/stderr"
      exit 1
    }
    for (k in have) printf "%s %d\n", k, have[k] > found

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
      split(k, part, " ")
      caller = part[1]; callee = part[2]
      for (h in left) {
        if (unmatched[k] == 0) break
        split(h, source, " ")
        if (source[2] != callee || left[h] == 0 || !((caller " " source[1]) in outer)) continue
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
      split(h, source, " ")
      print "call_sites: " left[h] " call(s) of " source[2] " in " source[1] " of the source made by no call instruction" > "/dev/stderr"
      status = 1
    }
    exit status
  }' "$work/source" "$work/program" || status=$?

if [ "$status" -ne 0 ]; then
  sort "$work/found" >"$work/found.sorted"
  sort "$work/expected" >"$work/expected.sorted"
  echo "call_sites: the calls in $program and in the source (< program, > source):" >&2
  diff "$work/found.sorted" "$work/expected.sorted" >&2 || true
  exit 1
fi
echo "call_sites: each call that can place a failure is one call in $program"
