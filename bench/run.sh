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
# Needs: g++ cmake make python3 time valgrind, and util-linux's taskset.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=1000000,10000000
inputs=typed,generated
costs=real
cpus=1
variants=shipped
while [ $# -gt 0 ]; do
  case $1 in
    --sizes) sizes=$2; shift 2 ;;
    --inputs) inputs=$2; shift 2 ;;
    --request-ns) costs=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --variants) variants=$2; shift 2 ;;
    *) echo "usage: $0 [--sizes N,..] [--inputs typed,generated] [--request-ns real|C,..] [--cpus 1,2] [--variants V,..]" >&2
       exit 2 ;;
  esac
done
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
trap 'rm -rf "$scratch"' EXIT

tools="$work/tools"
mkdir -p "$tools"
c++ -std=c++20 -O2 -o "$tools/floor" "$root/bench/floor.cpp"
c++ -std=c++20 -O2 -I"$root" -o "$tools/checksum" "$root/bench/checksum.cpp"
c++ -std=c++20 -O2 -I"$root" -shared -fPIC -o "$tools/request_cost.so" \
  "$root/bench/request_cost.cpp"

# build VARIANT: builds the program as VARIANT and prints its path.
build() {
  local variant=$1 kind=${1%%@*} rev="" source=$root dir args=()
  [ "$kind" = "$variant" ] || rev=${variant#*@}
  dir="$work/$(printf '%s' "$variant" | tr -c 'A-Za-z0-9_-' '_')"
  if [ -n "$rev" ] || [[ $kind == *=* ]]; then
    # A copy of the sources: the revision's, or the work tree's.
    source="$dir/src"
    rm -rf "$source"
    mkdir -p "$source"
    if [ -n "$rev" ]; then
      git -C "$root" archive "$rev" | tar -x -C "$source"
    else
      (cd "$root" && tar cf - --exclude='./build*' --exclude=./.git .) | tar -x -C "$source"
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
  cmake -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DARRAYS_BUILD_TESTS=OFF \
    "${args[@]}" >/dev/null
  cmake --build "$dir" -j"${BENCH_JOBS:-$(nproc)}" --target arrays >/dev/null
  echo "$dir/arrays"
}

# timed CPUS COST INPUT OUTPUT COMMAND...: one run; prints "wall_s peak_kib cpu_s".
timed() {
  local cpu_list=$1 cost=$2 input=$3 output=$4 start end
  shift 4
  local pin=() shim=()
  case $cpu_list in
    1) pin=(taskset -c "$first_cpu") ;;
    2) pin=(taskset -c "$first_cpu,$((first_cpu + 1))") ;;
  esac
  [ "$cost" = real ] || shim=(env LD_PRELOAD="$tools/request_cost.so"
                              BENCH_REQUEST_NS="$cost" BENCH_REPORT="$scratch/report")
  start=$EPOCHREALTIME
  "${pin[@]}" /usr/bin/time -f '%M %U %S' -o "$scratch/time" "${shim[@]}" "$@" \
    <"$input" >"$output"
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" '{ printf "%.4f %d %.2f\n", e - s, $1, $2 + $3 }' "$scratch/time"
}

# What a run wrote, as "bytes lines checksum": from the shim's report, or
# from the output file of a real run.
written() {  # written COST OUTPUT
  if [ "$1" = real ]; then "$tools/checksum" "$2"; else cut -d' ' -f1-3 "$scratch/report"; fi
}

# instructions PROGRAM INPUT N EXPECTED MODE: the instructions an element of
# one run under callgrind, stdout a regular file; "-" with BENCH_INSTRUCTIONS=0.
instructions() {
  [ "$count_instructions" != 0 ] || { echo -; return; }
  local out=$scratch/callgrind.out total got
  taskset -c "$first_cpu" valgrind --tool=callgrind --callgrind-out-file="$out" "$1" <"$2" \
    >"$scratch/counted.out" 2>"$scratch/valgrind.log" ||
    { cat "$scratch/valgrind.log" >&2; echo "bench: $1 failed under valgrind" >&2; exit 1; }
  got=$("$tools/checksum" "$scratch/counted.out")
  if { [ "$5" = typed ] && [ "$got" != "$4" ]; } ||
     [ "$(cut -d' ' -f2 <<<"$got")" != "$(cut -d' ' -f2 <<<"$4")" ]; then
    echo "bench: $1 wrote '$got' under valgrind, a plain run '$4'" >&2
    exit 1
  fi
  total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$out")
  [ -n "$total" ] || { echo "bench: no totals line in callgrind's output" >&2; exit 1; }
  rm -f "$out" "$scratch/counted.out"
  awk -v t="$total" -v n="$3" 'BEGIN { printf "%.0f\n", t / n }'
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
