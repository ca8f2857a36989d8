#!/usr/bin/env bash
# Times the program against the floor the stream rules impose, and reports its
# peak memory. Usage: bench/run.sh [sizes...]   (default: 100000 1000000 10000000)
# Needs python3 (to make the inputs) and GNU time (/usr/bin/time, package
# "time"). Outputs go to a scratch directory that is removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000 10000000)
runs=${BENCH_RUNS:-3}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DARRAYS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target arrays >/dev/null
c++ -O2 -o "$build/floor" "$root/bench/floor.cpp"

# Outputs are regular files in memory where possible, so the disk's write-back
# does not blur the comparison; BENCH_DIR picks another place.
scratch_parent=${BENCH_DIR:-/dev/shm}
[ -d "$scratch_parent" ] && [ -w "$scratch_parent" ] || scratch_parent=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$scratch_parent/arrays-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# One timed run: prints "wall_seconds peak_rss_kib".
timed() {  # timed INPUT OUTPUT COMMAND...
  local input=$1 output=$2 start end
  shift 2
  start=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$scratch/time" "$@" <"$input" >"$output"
  end=$EPOCHREALTIME
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }') $(cat "$scratch/time")"
}

# The program and the floor, one run of each in turn, $runs times, so that
# a slow spell of a shared machine falls on both alike. Prints the best wall
# time of each, and the program's peak RSS in KiB.
measure() {  # measure INPUT BYTES
  local input=$1 bytes=$2 best_p="" best_f="" wall rss peak=0
  for _ in $(seq "$runs"); do
    read -r wall rss < <(timed "$input" "$scratch/out" "$build/arrays")
    [ -z "$best_p" ] || awk -v a="$wall" -v b="$best_p" 'BEGIN{exit !(a<b)}' && best_p=$wall
    [ "$rss" -gt "$peak" ] && peak=$rss
    read -r wall _ < <(timed "$input" "$scratch/floor.out" "$build/floor" "$bytes")
    [ -z "$best_f" ] || awk -v a="$wall" -v b="$best_f" 'BEGIN{exit !(a<b)}' && best_f=$wall
  done
  echo "$best_p $best_f $peak"
}

printf '| n | input | output MiB | program s | floor s | ratio | µs per request | peak MiB | limit MiB |\n'
printf '|---:|---|---:|---:|---:|---:|---:|---:|---:|\n'
for n in "${sizes[@]}"; do
  for mode in typed generated; do
    input="$scratch/$mode-$n.in"
    python3 - "$n" "$mode" "$input" <<'PY'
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
    # One run first, for the size of the output the floor must match.
    timed "$input" "$scratch/out" "$build/arrays" >/dev/null
    bytes=$(stat -c %s "$scratch/out")
    read -r prog_s floor_s prog_kib < <(measure "$input" "$bytes")
    in_bytes=$(stat -c %s "$input")
    # The floor's requests: its writes, and its reads with the last, empty one.
    requests=$(( (bytes + 127) / 128 + in_bytes / 128 + 1 ))
    awk -v n="$n" -v m="$mode" -v b="$bytes" -v p="$prog_s" -v f="$floor_s" -v k="$prog_kib" -v r="$requests" 'BEGIN {
      printf "| %d | %s | %.0f | %.2f | %.2f | %.2f | %.2f | %.1f | %.1f |\n",
        n, m, b / 1048576, p, f, (f > 0 ? p / f : 0), f / r * 1e6, k / 1024, (4 * n + 4 * 1048576) / 1048576 }'
    rm -f "$scratch/out" "$scratch/floor.out" "$input"
  done
done
