#!/usr/bin/env bash
# Times the program against the floor that the stream rules impose: a bare
# loop that makes the same 128-byte read requests and the same number of
# 128-byte write requests, and nothing else.
#
#   bench/run.sh [options]
#     --sizes N,N...          elements (default 1000000,10000000)
#     --inputs typed,generated (default both)
#     --request-ns C,C...     the cost of each request: "real" runs with
#                             standard output on a regular file (in memory
#                             where /dev/shm allows); a number C runs with
#                             bench/request_cost.cpp preloaded, which serves
#                             standard input from memory, drops the output
#                             and makes every request cost C ns (default real)
#     --cpus 1,2              processors the runs may use (default 1)
#     --variants V,V...       builds of the program (default shipped), each
#                             KIND or KIND@REV, REV a git revision of this
#                             repository to build instead of the work tree:
#                               shipped     as the README builds it, Release
#                               lto         linked with link-time optimisation
#                               NAME=VALUE  the sources with the constant
#                                           NAME set to VALUE
#
# Each case (a size, an input and a request cost) runs in BENCH_RUNS rounds
# (3 by default); in each round every build on every processor count runs
# once, each followed by its floor, so that a slow spell of a shared machine
# falls on all alike. The best wall time of each counts, and the median of
# the rounds' program/floor ratios is given beside, with the median of the
# program's processor time (user and system). Every program run's
# output is checked against a plain run of the same build: the same checksum
# for typed input, the same number of lines for generated input (whose values
# come from the clock). Peak memory (from GNU time) is shown for real runs;
# the limit column is 4 x n bytes + 4 MiB.
#
# Instructions an element: each build runs each input once more under
# valgrind's callgrind, on one processor (where a program would start a
# thread on two, that thread's work counts too), standard output a regular
# file (a character device such as /dev/null would make it a console), with
# real requests; the total of instructions callgrind counts (Ir: the
# program's, its libraries' and the loader's, not the kernel's) over n.
# Exact where timings on a shared machine are not, and the same on every
# row of that size, input and build. At 10^7 elements a run takes a minute
# or two; BENCH_INSTRUCTIONS=0 leaves it out. BENCH_JOBS is the number of
# compile jobs of a build (default: nproc).
#
# BENCH_CPU is the processor the runs are pinned to (0 by default; with
# --cpus 2, it and the next).
#
#   bench/run.sh --devices [--sizes N]
#
# counts each speed device against its plain form (bench/devices/*.patch, see
# bench/devices/README.md) on the work tree as it stands, committed or not:
# one Release build as shipped and one for each patch applied to a copy, the
# instructions an element of the typed and the generated run at N elements
# (default 1000000) under callgrind as above, BENCH_JOBS at once (default:
# nproc); the generated run's values come from the clock, and BENCH_COUNTS=K
# takes the mean of K counts (1 by default). A patch whose header says
# "Measure: time" is timed instead, at real requests and at 270 ns, in
# BENCH_RUNS rounds (3 by default) of the two builds one after the other on
# one processor, each case on a processor of its own: the best processor
# time of each (user and system, where page faults and system calls count
# too, and a wait for a processor that other work holds does not), the
# spread of the rounds' ratios and the wall time's share beside.
# BENCH_DEVICES=NAME,NAME counts only those. Prints one table with each
# device's verdict under the rule: it stays where it saves at least 3 % of
# the typed or the generated run and costs the other at most 1 %.
#
# Needs: g++ cmake make python3 time valgrind, and util-linux's taskset.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=1000000,10000000
inputs=typed,generated
costs=real
cpus=1
variants=shipped
devices=0
options=()
while [ $# -gt 0 ]; do
  case $1 in
    --devices) devices=1; shift; continue ;;
  esac
  options+=("$1")
  case $1 in
    --sizes) sizes=$2; shift 2 ;;
    --inputs) inputs=$2; shift 2 ;;
    --request-ns) costs=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --variants) variants=$2; shift 2 ;;
    *) echo "usage: $0 [--sizes N,..] [--inputs typed,generated] [--request-ns real|C,..] [--cpus 1,2] [--variants V,..]" >&2
       echo "       $0 --devices [--sizes N]" >&2
       exit 2 ;;
  esac
done
if [ "$devices" = 1 ]; then
  [ "${options[0]:-}" = --sizes ] && [ ${#options[@]} = 1 ] || [ ${#options[@]} = 0 ] ||
    { echo "bench: --devices takes one option, --sizes N" >&2; exit 2; }
  [ ${#options[@]} = 1 ] || sizes=1000000
  [[ $sizes =~ ^[0-9]+$ ]] || { echo "bench: --devices counts at one size, not '$sizes'" >&2; exit 2; }
fi
runs=${BENCH_RUNS:-3}
# The processor the runs are pinned to (and the next, for --cpus 2).
first_cpu=${BENCH_CPU:-0}
count_instructions=${BENCH_INSTRUCTIONS:-1}
if [ "$count_instructions" != 0 ] && ! command -v valgrind >/dev/null; then
  echo "bench: valgrind is not installed (Debian package valgrind); BENCH_INSTRUCTIONS=0 runs without the instruction counts" >&2
  exit 2
fi
work=${BENCH_BUILD:-$root/build-bench}
mkdir -p "$work"

# Outputs are regular files in memory where possible, so the disk's write-back
# does not blur the comparison; BENCH_DIR picks another place.
scratch_parent=${BENCH_DIR:-/dev/shm}
[ -d "$scratch_parent" ] && [ -w "$scratch_parent" ] || scratch_parent=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$scratch_parent/arrays-bench.XXXXXX")
trap 'kill $(jobs -p) 2>/dev/null || true; wait || true; rm -rf "$scratch"' EXIT

tools="$work/tools"
mkdir -p "$tools"
c++ -std=c++20 -O2 -o "$tools/floor" "$root/bench/floor.cpp"
c++ -std=c++20 -O2 -I"$root" -o "$tools/checksum" "$root/bench/checksum.cpp"
c++ -std=c++20 -O2 -I"$root" -shared -fPIC -o "$tools/request_cost.so" \
  "$root/bench/request_cost.cpp"

# copy_tree DEST: the work tree as it stands, committed or not.
copy_tree() {
  rm -rf "$1"
  mkdir -p "$1"
  (cd "$root" && tar cf - --exclude='./build*' --exclude=./.git .) | tar -x -C "$1"
}

# compile SOURCE DIR JOBS [CMAKE ARGS...]: the program of SOURCE built in DIR
# in Release, with JOBS compile jobs; what the tools said is in DIR/build.log.
compile() {
  local source=$1 dir=$2 jobs=$3
  shift 3
  mkdir -p "$dir"
  { cmake -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DARRAYS_BUILD_TESTS=OFF "$@" &&
    cmake --build "$dir" -j"$jobs" --target arrays; } >"$dir/build.log" 2>&1 ||
    { tail -n 30 "$dir/build.log" >&2; echo "bench: $source does not build ($dir/build.log)" >&2; exit 1; }
}

# build VARIANT: builds the program as VARIANT and prints its path.
build() {
  local variant=$1 kind=${1%%@*} rev="" source=$root dir args=()
  [ "$kind" = "$variant" ] || rev=${variant#*@}
  dir="$work/$(printf '%s' "$variant" | tr -c 'A-Za-z0-9_-' '_')"
  if [ -n "$rev" ] || [[ $kind == *=* ]]; then
    # A copy of the sources: the revision's, or the work tree's.
    source="$dir/src"
    if [ -n "$rev" ]; then
      rm -rf "$source"
      mkdir -p "$source"
      git -C "$root" archive "$rev" | tar -x -C "$source"
    else
      copy_tree "$source"
    fi
  fi
  case $kind in
    shipped) ;;
    lto) args=(-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON) ;;
    *=*)
      local name=${kind%%=*} value=${kind#*=} file
      file=$(grep -rlE "constexpr [^=]*\b$name = " "$source"/console "$source"/exercises \
             "$source"/driver "$source"/platform | head -1) || true
      [ -n "$file" ] || { echo "bench: no constant $name in the sources" >&2; exit 2; }
      sed -i -E "s/(constexpr [^=]*\b$name = )[^;]*;/\1$value;/" "$file"
      grep -qE "constexpr [^=]*\b$name = $value;" "$file" ||
        { echo "bench: could not set $name" >&2; exit 2; }
      ;;
    *) echo "bench: unknown variant $variant" >&2; exit 2 ;;
  esac
  compile "$source" "$dir" "${BENCH_JOBS:-$(nproc)}" "${args[@]}"
  echo "$dir/arrays"
}

# timed CPUS COST INPUT OUTPUT COMMAND...: one run; prints "wall_s peak_kib cpu_s".
# run_tag names its files, so that runs with tags of their own may go at once.
timed() {
  local cpu_list=$1 cost=$2 input=$3 output=$4 start end
  shift 4
  local pin=() shim=()
  case $cpu_list in
    1) pin=(taskset -c "$first_cpu") ;;
    2) pin=(taskset -c "$first_cpu,$((first_cpu + 1))") ;;
  esac
  [ "$cost" = real ] || shim=(env LD_PRELOAD="$tools/request_cost.so"
                              BENCH_REQUEST_NS="$cost" BENCH_REPORT="$scratch/${run_tag:-run}.report")
  start=$EPOCHREALTIME
  "${pin[@]}" /usr/bin/time -f '%M %U %S' -o "$scratch/${run_tag:-run}.time" "${shim[@]}" "$@" \
    <"$input" >"$output"
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" '{ printf "%.4f %d %.2f\n", e - s, $1, $2 + $3 }' \
    "$scratch/${run_tag:-run}.time"
}

# What a run wrote, as "bytes lines checksum": from the shim's report, or
# from the output file of a real run.
written() {  # written COST OUTPUT
  if [ "$1" = real ]; then "$tools/checksum" "$2"; else cut -d' ' -f1-3 "$scratch/${run_tag:-run}.report"; fi
}

# instructions PROGRAM INPUT N EXPECTED MODE [TAG]: the instructions an
# element of one run under callgrind, stdout a regular file; "-" with
# BENCH_INSTRUCTIONS=0. TAG names the run's files, so that runs with tags of
# their own may go at once; count_pin is what the run is pinned with.
count_pin=(taskset -c "$first_cpu")
instructions() {
  [ "$count_instructions" != 0 ] || { echo -; return; }
  local tag=$scratch/${6:-count} total got
  "${count_pin[@]}" valgrind --tool=callgrind --callgrind-out-file="$tag.callgrind" "$1" <"$2" \
    >"$tag.out" 2>"$tag.log" ||
    { cat "$tag.log" >&2; echo "bench: $1 failed under valgrind" >&2; exit 1; }
  got=$("$tools/checksum" "$tag.out")
  if { [ "$5" = typed ] && [ "$got" != "$4" ]; } ||
     [ "$(cut -d' ' -f2 <<<"$got")" != "$(cut -d' ' -f2 <<<"$4")" ]; then
    echo "bench: $1 wrote '$got' under valgrind, a plain run '$4'" >&2
    exit 1
  fi
  total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$tag.callgrind")
  [ -n "$total" ] || { echo "bench: no totals line in callgrind's output" >&2; exit 1; }
  rm -f "$tag.callgrind" "$tag.out" "$tag.log"
  awk -v t="$total" -v n="$3" -v d="${count_decimals:-0}" 'BEGIN { printf "%." d "f\n", t / n }'
}

make_input() {  # make_input MODE N PATH
  python3 - "$2" "$1" "$3" <<'PY'
import random, sys
n, mode, path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
r = random.Random(n)
with open(path, "w") as f:
    if mode == "typed":
        f.write(f"{n}\n1\n")
        f.write("".join(f"{r.randint(-2**31, 2**31 - 1)}\n" for _ in range(n)))
    else:
        f.write(f"{n}\n2\n")
    f.write("1\n\n")
PY
}

# ---- Each speed device against its plain form (--devices) ----

# spawn COMMAND...: runs COMMAND in the background once fewer than
# $parallel_jobs jobs run.
spawn() {
  while [ "$(jobs -rp | wc -l)" -ge "$parallel_jobs" ]; do wait -n || true; done
  "$@" &
}

# header PATCH FIELD: the text after "FIELD: " in the patch's header (the
# lines before its first "diff --git").
header() {
  sed -n '/^diff --git /q; s/^'"$2"': //p' "$1" | head -1
}

# time_share "WITH..." "WITHOUT...": the times of the rounds, one list for
# each build (a round runs both); prints the best time of each, the share
# of the second that the first saves, and the least and the most that the
# rounds' own ratios save. Another program on the machine only lengthens a
# run, so the best time is the least disturbed.
time_share() {
  paste <(tr ' ' '\n' <<<"$1" | sed '/^$/d') <(tr ' ' '\n' <<<"$2" | sed '/^$/d') | awk '
    NR == 1 || $1 < w { w = $1 }
    NR == 1 || $2 < wo { wo = $2 }
    {
      r = ($2 > 0) ? (1 - $1 / $2) * 100 : 0
      if (NR == 1 || r < least) least = r
      if (NR == 1 || r > most) most = r
    }
    END { printf "%.3f %.3f %.2f %.1f %.1f\n", w, wo, (wo > 0) ? (1 - w / wo) * 100 : 0, least, most }'
}

# time_run COST INPUT OUTPUT PROGRAM: one run on processor $first_cpu, as
# timed's; prints "wall_s processor_s", the processor time (user and system)
# to the millisecond.
time_run() {
  local shim=() TIMEFORMAT='%3R %3U %3S'
  [ "$1" = real ] || shim=(env LD_PRELOAD="$tools/request_cost.so"
                           BENCH_REQUEST_NS="$1" BENCH_REPORT="$scratch/${run_tag:-run}.report")
  { time taskset -c "$first_cpu" "${shim[@]}" "$4" <"$2" >"$3" 2>/dev/null; } 2>&1 |
    awk '{ printf "%s %.3f\n", $1, $2 + $3 }'
}

# time_case CPU N INPUT EXPECTED COST WITH WITHOUT RESULT: BENCH_RUNS rounds
# of the two builds one after the other on processor CPU, the first of a
# round in turn; RESULT gets the wall times of each, a line each, then
# their processor times.
time_case() {
  local cpu=$1 n=$2 input=$3 expected=$4 cost=$5 with=$6 without=$7 result=$8
  local run_tag first_cpu=$cpu round program wall processor got order
  local with_wall="" without_wall="" with_processor="" without_processor=""
  run_tag=$(basename "$result")
  for round in $(seq "$rounds"); do
    if ((round % 2)); then order=("$with" "$without"); else order=("$without" "$with"); fi
    for program in "${order[@]}"; do
      read -r wall processor < <(time_run "$cost" "$input" "$scratch/$run_tag.out" "$program")
      got=$(written "$cost" "$scratch/$run_tag.out")
      rm -f "$scratch/$run_tag.out"
      if [ "$(cut -d' ' -f2 <<<"$got")" != "$(cut -d' ' -f2 <<<"$expected")" ]; then
        echo "bench: $program wrote '$got', the build as shipped '$expected' (n=$n, C=$cost)" >&2
        exit 1
      fi
      if [ "$program" = "$with" ]; then
        with_wall+="$wall " with_processor+="$processor "
      else
        without_wall+="$wall " without_processor+="$processor "
      fi
    done
  done
  printf '%s\n' "$with_wall" "$without_wall" "$with_processor" "$without_processor" >"$result"
}

# build_one NAME: the copy NAME.src built in NAME, in the caller's $place.
# The copy keeps the work tree's file times, and a patch may touch other
# files than it did in the last build; so every file whose content differs
# from the last build's is made new, and make rebuilds what it feeds.
build_one() {
  local source=$place/$1.src sums=$place/$1.sums
  (cd "$source" && find . -type f -print0 | xargs -0 sha1sum | LC_ALL=C sort) >"$sums.new"
  [ ! -e "$sums" ] ||
    LC_ALL=C comm -23 "$sums.new" "$sums" | cut -c43- | (cd "$source" && xargs -r -d '\n' touch --)
  compile "$source" "$place/$1" 1
  mv "$sums.new" "$sums"
  touch "$results/built.$1"
}

# count_one ARGS...: instructions ARGS..., kept in the caller's $results
# under the run's tag.
count_one() {
  local v
  v=$(instructions "$@")
  echo "$v" >"$results/count.$6"
}

count_devices() {
  local n=$sizes parallel_jobs=${BENCH_JOBS:-$(nproc)} repeats=${BENCH_COUNTS:-1}
  local rounds=$runs place=$work/devices results=$scratch/results started=$SECONDS
  local commit patch name line3 b mode k m cost cpu
  commit=$(git -C "$root" rev-parse --short HEAD)
  [ -z "$(git -C "$root" status --porcelain)" ] || commit+=" + uncommitted changes"
  local patches=() names=() counted=(shipped)
  if [ -n "${BENCH_DEVICES:-}" ]; then
    IFS=, read -r -a names <<<"$BENCH_DEVICES"
    for name in "${names[@]}"; do
      [ -e "$root/bench/devices/$name.patch" ] || { echo "bench: no bench/devices/$name.patch" >&2; exit 2; }
      patches+=("$root/bench/devices/$name.patch")
    done
    names=()
  else
    patches=("$root"/bench/devices/*.patch)
    [ -e "${patches[0]}" ] || { echo "bench: no patches in bench/devices" >&2; exit 2; }
  fi
  declare -A device=() plain=() wall_size=() kept=()
  mkdir -p "$place" "$results"

  # Each plain form in a copy of the tree; a patch that does not apply stops all.
  copy_tree "$place/shipped.src"
  for patch in "${patches[@]}"; do
    name=$(basename "$patch" .patch)
    device[$name]=$(header "$patch" Device)
    plain[$name]=$(header "$patch" "Plain form")
    line3=$(sed -n '3{/^diff --git /q;p}' "$patch")
    if [ "$(sed -n 1p "$patch")" != "Device: ${device[$name]}" ] || [ -z "${device[$name]}" ] ||
       [ "$(sed -n 2p "$patch")" != "Plain form: ${plain[$name]}" ] || [ -z "${plain[$name]}" ] ||
       ! grep -q '^diff --git ' "$patch"; then
      echo "bench: bench/devices/$name.patch: its header is not 'Device: ...', 'Plain form: ...' before a git diff (bench/devices/README.md)" >&2
      exit 2
    fi
    case $line3 in
      "" | "Measure: instructions") counted+=("$name") ;;
      "Measure: time") wall_size[$name]=$n ;;
      "Measure: time at "*" elements")
        m=${line3#Measure: time at }; m=${m% elements}
        [[ $m =~ ^[0-9]+$ ]] || { echo "bench: bench/devices/$name.patch: no size in '$line3'" >&2; exit 2; }
        wall_size[$name]=$m ;;
      *) echo "bench: bench/devices/$name.patch: line 3 is '$line3', not 'Measure: instructions', 'Measure: time' or 'Measure: time at N elements'" >&2
         exit 2 ;;
    esac
    names+=("$name")
    rm -rf "$place/$name.src"
    cp -a "$place/shipped.src" "$place/$name.src"
    # Outside any repository, so that git applies the paths from the copy's top.
    if ! (cd "$place/$name.src" && GIT_CEILING_DIRECTORIES=$place git apply --check "$patch" 2>"$scratch/apply.log" &&
          GIT_CEILING_DIRECTORIES=$place git apply "$patch"); then
      cat "$scratch/apply.log" >&2
      echo "bench: bench/devices/$name.patch no longer applies to this tree; refresh it as bench/devices/README.md says" >&2
      exit 1
    fi
  done

  echo "bench: $((SECONDS - started)) s: building the tree as shipped and ${#names[@]} plain forms, $parallel_jobs at once" >&2
  for b in shipped "${names[@]}"; do spawn build_one "$b"; done
  wait
  for b in shipped "${names[@]}"; do
    [ -e "$results/built.$b" ] || { echo "bench: the build of $b failed" >&2; exit 1; }
  done

  # The inputs, and what the build as shipped writes for them.
  echo "bench: $((SECONDS - started)) s: the inputs" >&2
  declare -A input=() expected=()
  for m in "$n" "${wall_size[@]}"; do
    [ -z "${input[typed.$m]:-}" ] || continue
    for mode in typed generated; do
      input[$mode.$m]=$scratch/$mode-$m.in
      make_input "$mode" "$m" "${input[$mode.$m]}"
      "$place/shipped/arrays" <"${input[$mode.$m]}" >"$scratch/plain.out"
      expected[$mode.$m]=$("$tools/checksum" "$scratch/plain.out")
      rm -f "$scratch/plain.out"
    done
  done

  echo "bench: $((SECONDS - started)) s: counting instructions: ${#counted[@]} builds, the typed run once, the generated $repeats time(s)" >&2
  count_pin=()
  count_decimals=2
  for b in "${counted[@]}"; do
    for mode in typed generated; do
      for k in $(seq "$([ "$mode" = typed ] && echo 1 || echo "$repeats")"); do
        spawn count_one "$place/$b/arrays" "${input[$mode.$n]}" "$n" "${expected[$mode.$n]}" \
          "$mode" "$b.$mode.$k"
      done
    done
  done
  wait

  if [ ${#wall_size[@]} -gt 0 ]; then
    echo "bench: $((SECONDS - started)) s: timing ${#wall_size[@]} devices, $rounds rounds, at real requests and 270 ns" >&2
    local slot=0
    parallel_jobs=$(( (parallel_jobs + 1) / 2 ))
    for name in "${!wall_size[@]}"; do
      m=${wall_size[$name]}
      for mode in typed generated; do
        for cost in real 270; do
          cpu=$(( (first_cpu + slot) % $(nproc) ))
          slot=$((slot + 1))
          spawn time_case "$cpu" "$m" "${input[$mode.$m]}" "${expected[$mode.$m]}" "$cost" \
            "$place/shipped/arrays" "$place/$name/arrays" "$results/time.$name.$mode.$cost"
        done
      done
    done
    wait
  fi

  # The table.
  local rows=() t g row verdict w wo share least most wall_share
  for name in "${names[@]}"; do
    if [ -z "${wall_size[$name]:-}" ]; then
      for b in shipped "$name"; do
        for mode in typed generated; do
          for k in $(seq "$([ "$mode" = typed ] && echo 1 || echo "$repeats")"); do
            [ -s "$results/count.$b.$mode.$k" ] ||
              { echo "bench: the count of $b ($mode) failed" >&2; exit 1; }
          done
        done
      done
      row=$(awk -v r="$results" -v d="$name" -v k="$repeats" '
        function mean(file_base, times,   i, s, v) {
          s = 0
          for (i = 1; i <= times; ++i) { getline v < (file_base "." i); s += v }
          return s / times
        }
        function cell(w, wo,   share) {
          share = (wo - w) / wo * 100
          return sprintf("%.1f / %.1f (%s %.1f %%)", w, wo, share >= 0 ? "saves" : "costs",
                         share >= 0 ? share : -share) "\t" share
        }
        BEGIN {
          print cell(mean(r "/count.shipped.typed", 1), mean(r "/count." d ".typed", 1)) "\t" \
                cell(mean(r "/count.shipped.generated", k), mean(r "/count." d ".generated", k))
        }')
      rows+=("$name	instructions an element	$row")
    else
      for cost in real 270; do
        for mode in typed generated; do
          [ -s "$results/time.$name.$mode.$cost" ] ||
            { echo "bench: the timing of $name ($mode, $cost) failed" >&2; exit 1; }
        done
        row=""
        for mode in typed generated; do
          local file=$results/time.$name.$mode.$cost
          read -r w wo share least most < <(time_share "$(sed -n 3p "$file")" "$(sed -n 4p "$file")")
          read -r _ _ wall_share _ _ < <(time_share "$(sed -n 1p "$file")" "$(sed -n 2p "$file")")
          row+=$(awk -v w="$w" -v wo="$wo" -v s="$share" -v l="$least" -v m="$most" -v ws="$wall_share" '
            function said(x) { return sprintf("%s %.1f %%", x >= 0 ? "saves" : "costs", x >= 0 ? x : -x) }
            BEGIN { printf "%.3f / %.3f s (%s; rounds %.1f to %.1f %%; wall %s)\t%s", w, wo, said(s), l, m, said(ws), s }')
          [ "$mode" = generated ] || row+=$'\t'
        done
        rows+=("$name	processor time, $([ "$cost" = real ] && echo "real requests" || echo "requests of $cost ns"), n = ${wall_size[$name]}	$row")
      done
    fi
  done

  echo "Speed devices against their plain forms, on $commit: instructions an element at n = $n (callgrind, stdout a regular file, real requests$([ "$repeats" = 1 ] || echo "; the generated run the mean of $repeats counts")), or the best processor time (user and system) of $rounds rounds, the wall time's share beside"
  echo "machine: $(nproc) processors, $(uname -m), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(date -u +%Y-%m-%d)"
  echo
  echo '| device | plain form | measure | typed: with / without | generated: with / without | verdict |'
  echo '|---|---|---|---:|---:|---|'
  for row in "${rows[@]}"; do
    IFS=$'\t' read -r name measure t t_share g g_share <<<"$row"
    verdict=$(awk -v t="$t_share" -v g="$g_share" 'BEGIN {
      v = ((t >= 3 && g >= -1) || (g >= 3 && t >= -1)) ? "stays" : "falls under the rule"; print v }')
    echo "| \`$name\`: ${device[$name]} | ${plain[$name]} | $measure | $t | $g | $verdict |"
    [ "$verdict" = stays ] && kept[$name]=1
  done
  echo
  local fallen=()
  for name in "${names[@]}"; do [ -n "${kept[$name]:-}" ] || fallen+=("$name"); done
  if [ ${#fallen[@]} = 0 ]; then
    echo "Every device stays."
  else
    echo "Under the rule (no row keeps it): ${fallen[*]}."
  fi
  echo "bench: the device table in $(( (SECONDS - started + 30) / 60 )) min" >&2
}

if [ "$devices" = 1 ]; then
  count_devices
  exit 0
fi

IFS=, read -r -a size_list <<<"$sizes"
IFS=, read -r -a input_list <<<"$inputs"
IFS=, read -r -a cost_list <<<"$costs"
IFS=, read -r -a cpu_list <<<"$cpus"
IFS=, read -r -a variant_list <<<"$variants"
declare -A program
for v in "${variant_list[@]}"; do program[$v]=$(build "$v"); done

echo "machine: $(nproc) processors, $(uname -m), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(date -u +%Y-%m-%d)"
echo
printf '| n | input | request ns | CPUs | build | program s | floor s | ratio | median ratio | median CPU s | own ns/el | instructions/el | peak MiB | limit MiB |\n'
printf '|---:|---|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n'
for n in "${size_list[@]}"; do
  for mode in "${input_list[@]}"; do
    input="$scratch/$mode-$n.in"
    make_input "$mode" "$n" "$input"
    declare -A expected=() bytes=() per_element=()
    for v in "${variant_list[@]}"; do
      # A plain run: what every timed run must write, and how many bytes the
      # floor must write.
      "${program[$v]}" <"$input" >"$scratch/plain.out"
      expected[$v]=$("$tools/checksum" "$scratch/plain.out")
      bytes[$v]=${expected[$v]%% *}
      rm -f "$scratch/plain.out"
      per_element[$v]=$(instructions "${program[$v]}" "$input" "$n" "${expected[$v]}" "$mode")
    done
    for cost in "${cost_list[@]}"; do
      # Every build on every processor count runs once in each round, beside
      # its floor, so that a slow spell of the machine falls on all alike.
      declare -A prog_times=() floor_times=() peaks=() prog_cpus=()
      for _ in $(seq "$runs"); do
        for v in "${variant_list[@]}"; do
          for cpu in "${cpu_list[@]}"; do
            key="$v|$cpu"
            read -r wall rss cpu_s < <(timed "$cpu" "$cost" "$input" "$scratch/out" "${program[$v]}")
            got=$(written "$cost" "$scratch/out")
            if { [ "$mode" = typed ] && [ "$got" != "${expected[$v]}" ]; } ||
               [ "$(cut -d' ' -f2 <<<"$got")" != "$(cut -d' ' -f2 <<<"${expected[$v]}")" ]; then
              echo "bench: $v wrote '$got', a plain run '${expected[$v]}' ($mode, n=$n, C=$cost, $cpu CPUs)" >&2
              exit 1
            fi
            prog_times[$key]+="$wall "
            prog_cpus[$key]+="$cpu_s "
            [ "$rss" -gt "${peaks[$key]:-0}" ] && peaks[$key]=$rss
            read -r wall _ < <(timed "$cpu" "$cost" "$input" "$scratch/floor.out" "$tools/floor" "${bytes[$v]}")
            floor_times[$key]+="$wall "
            rm -f "$scratch/out" "$scratch/floor.out"
          done
        done
      done
      for v in "${variant_list[@]}"; do
        for cpu in "${cpu_list[@]}"; do
          key="$v|$cpu"
          awk -v n="$n" -v m="$mode" -v c="$cost" -v cpu="$cpu" -v v="$v" \
              -v ps="${prog_times[$key]}" -v fs="${floor_times[$key]}" -v k="${peaks[$key]}" \
              -v cs="${prog_cpus[$key]}" -v ir="${per_element[$v]}" 'BEGIN {
            runs = split(ps, p, " "); split(fs, f, " ")
            best_p = p[1]; best_f = f[1]
            for (i = 1; i <= runs; ++i) {
              if (p[i] < best_p) best_p = p[i]
              if (f[i] < best_f) best_f = f[i]
              r[i] = (f[i] > 0) ? p[i] / f[i] : 0
            }
            # The median of the ratios of the rounds.
            for (i = 2; i <= runs; ++i) {
              x = r[i]
              for (j = i - 1; j >= 1 && r[j] > x; --j) r[j + 1] = r[j]
              r[j + 1] = x
            }
            median = (runs % 2) ? r[(runs + 1) / 2] : (r[runs / 2] + r[runs / 2 + 1]) / 2
            # And of the processor time of the program (user and system), which a
            # slow spell of the machine does not lengthen.
            split(cs, t, " ")
            for (i = 2; i <= runs; ++i) {
              x = t[i]
              for (j = i - 1; j >= 1 && t[j] > x; --j) t[j + 1] = t[j]
              t[j + 1] = x
            }
            cpu_median = (runs % 2) ? t[(runs + 1) / 2] : (t[runs / 2] + t[runs / 2 + 1]) / 2
            peak = (c == "real") ? sprintf("%.1f", k / 1024) : "-"
            printf "| %d | %s | %s | %s | %s | %.2f | %.2f | %.3f | %.3f | %.3f | %.0f | %s | %s | %.1f |\n",
              n, m, c, cpu, v, best_p, best_f, (best_f > 0 ? best_p / best_f : 0), median,
              cpu_median, (best_p - best_f) / n * 1e9, ir, peak, (4 * n + 4 * 1048576) / 1048576 }'
        done
      done
    done
    rm -f "$input"
  done
done
