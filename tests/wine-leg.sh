#!/bin/sh
# The Windows leg of the tests: cross-builds arrays.exe, checks its headers
# and imports, runs the end-to-end suite against it under wine, and types the
# worked dialogue into wine's console in a real terminal.
#
#   tests/wine-leg.sh path/to/arrays_e2e [extra arguments for the suite]
#
# The shipped arrays.exe is the 32-bit one. Whether this machine can run it
# is found out by starting a tiny static i686 Linux program: some kernels run
# 64-bit programs only, and 32-bit wine cannot start there. Where 32-bit
# programs run, the i686 arrays.exe runs the suite under 32-bit wine. Where
# they cannot, the i686 arrays.exe is still built and checked without running
# it, and arrays.exe is built for 64-bit Windows as well and runs the suite
# under 64-bit wine (the loader of Debian package wine64), with the wine64
# profile.
#
# ARRAYS_WINE_ARCH=i686 or x86_64 chooses the arrays.exe to run instead of
# the test program's answer (x86_64 tries the 64-bit path on a machine that
# runs 32-bit programs too). ARRAYS_WIN32_BUILD and ARRAYS_WIN64_BUILD name
# the build directories (default build-win32 and build-win64 in the source
# tree); WINEPREFIX the wine prefix (default: one inside the build directory
# of the arrays.exe that runs, made on the first run, which says so first:
# that takes 10 to 30 s and 0.7 GB of disk under 64-bit wine alone, 1.3 GB
# under 32-bit wine).
#
# The builds run ARRAYS_JOBS jobs at once, 2 unless set.
#
# Every time limit here is ARRAYS_TEST_TIME_FACTOR times its usual length,
# 3 unless set: the suite's waits and the screen test's, since each start
# under wine costs more, most of all on a busy machine.
#
# A run of the suite in which the program did not start under wine (it
# ended without taking any input or writing anything) is started once more
# and said with a "[ NO START ]" line; the leg counts them in its notes. A
# second such start in a row fails the case as wine's failure.
#
# Without the cross compilers, wine or a ru_RU.UTF-8 locale the leg is
# skipped and the script exits 0, unless ARRAYS_EVERY_CASE_MUST_RUN=1, where
# a skipped leg is a failure. Where ARRAYS_LEG_NOTES names a file
# (tests/check sets it), the script adds the lines for the summary there:
# which arrays.exe it ran and why, each part's outcome, or why it was
# skipped.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build32=${ARRAYS_WIN32_BUILD:-$root/build-win32}
build64=${ARRAYS_WIN64_BUILD:-$root/build-win64}

if [ $# -lt 1 ]; then
  echo "usage: $0 path/to/arrays_e2e [suite arguments]" >&2
  exit 2
fi
e2e=$1
shift
case ${ARRAYS_WINE_ARCH:-} in
  '' | i686 | x86_64) ;;
  *)
    echo "wine-leg: ARRAYS_WINE_ARCH must be i686 or x86_64, not ${ARRAYS_WINE_ARCH}" >&2
    exit 2
    ;;
esac

note() {
  echo "wine-leg: $*"
  [ -z "${ARRAYS_LEG_NOTES:-}" ] || echo "$*" >>"$ARRAYS_LEG_NOTES"
}
. "$root/tests/lib.sh"
fail_prefix="Windows leg FAILED"
# A leg that cannot run here ends with status 0; tests/check reads the note.
skip_status=0
skip_for_missing() { skip_or_fail "Windows leg: not installed:$*"; }

# Wine's loaders are not all on PATH: Debian's wine32 and wine64 put them in
# wine's library folder. Prints the path of loader $1 from package $2, or
# nothing.
find_loader() {
  for candidate in $(dpkg -L "$2" 2>/dev/null | grep "/$1\$" || :) "/usr/lib/wine/$1"; do
    if [ -f "$candidate" ] && [ -x "$candidate" ]; then
      echo "$candidate"
      return
    fi
  done
}

missing=
for tool in i686-w64-mingw32-g++ i686-w64-mingw32-objdump wineserver as ld; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
# Wine takes its ANSI and OEM code pages (1251 and 866 for Russian, the
# setting the program's texts are made for) from the locale.
locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8' || missing="$missing ru_RU.UTF-8-locale"
[ -z "$missing" ] || skip_for_missing "$missing"

# The test program makes the i386 exit system call with status 42; anything
# else, "Exec format error" from a kernel without 32-bit support above all,
# says that no 32-bit program runs here. bash is the one to start it: it
# reports a failed start instead of reading the file as a script.
mkdir -p "$build32/probe"
probe=$build32/probe/exit42
printf '.globl _start\n_start:\n  movl $1, %%eax\n  movl $42, %%ebx\n  int $0x80\n' >"$probe.s"
as --32 -o "$probe.o" "$probe.s" && ld -m elf_i386 -o "$probe" "$probe.o" ||
  fail "cannot build the static i686 test program with as --32 and ld -m elf_i386"
probe_status=0
probe_said=$(bash -c '"$0"' "$probe" 2>&1) || probe_status=$?
if [ "$probe_status" = 42 ]; then
  runs32=true
  probe_result="a static i686 program ran here"
else
  runs32=false
  probe_result="a static i686 program did not run here (exit status $probe_status${probe_said:+: ${probe_said##*: }})"
fi
if [ -n "${ARRAYS_WINE_ARCH:-}" ]; then
  arch=$ARRAYS_WINE_ARCH
  why="ARRAYS_WINE_ARCH=$arch chose it; $probe_result"
elif $runs32; then
  arch=i686
  why="this machine runs 32-bit programs: $probe_result"
else
  arch=x86_64
  why="this machine cannot run 32-bit programs: $probe_result"
fi

if [ "$arch" = i686 ]; then
  loader=$(find_loader wine wine32:i386)
  [ -n "$loader" ] || skip_for_missing " wine32:i386"
  build=$build32 profile=wine
else
  loader=$(command -v wine64 || find_loader wine64 wine64)
  [ -n "$loader" ] || missing="$missing wine64"
  command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1 || missing="$missing x86_64-w64-mingw32-g++"
  [ -z "$missing" ] || skip_for_missing "$missing (for the 64-bit arrays.exe; $why)"
  build=$build64 profile=wine64
fi

# build_exe DIR TOOLCHAIN_FILE: configures and builds DIR/arrays.exe, and
# DIR/arrays_as_written.exe for the call-site check.
build_exe() {
  cmake -S "$root" -B "$1" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$2" \
    -DCMAKE_BUILD_TYPE=Release -DARRAYS_BUILD_TESTS=OFF >/dev/null
  cmake --build "$1" --parallel "${ARRAYS_JOBS:-2}"
  cmake --build "$1" --target arrays_as_written --parallel "${ARRAYS_JOBS:-2}"
}

# check_exe EXE OBJDUMP FORMAT MAGIC ARCHITECTURE: the file format, optional
# header magic and machine objdump reads, the console subsystem, and imports
# from allowed DLLs only. Those are the Win32 core (KERNEL32, USER32,
# ADVAPI32) and msvcrt.dll, the C runtime that is part of Windows itself,
# every one of them in the system folder of each Windows since 2000. Anything
# else is a fault: libstdc++-6, libgcc_s or libwinpthread-1 mean that the
# static link was lost, and msvcr*.dll or the api-ms-win-crt sets are
# runtimes that a plain system may lack.
check_exe() {
  headers=$("$2" -f -p "$1") || fail "$2 cannot read $1"
  problems=
  printf '%s\n' "$headers" | grep -q "file format $3\$" || problems="$problems; not $3"
  printf '%s\n' "$headers" | grep -q "^Magic.*($4)\$" || problems="$problems; not $4"
  printf '%s\n' "$headers" | grep -q "^architecture: $5," || problems="$problems; not for $5"
  printf '%s\n' "$headers" | grep -q '^Subsystem.*(Windows CUI)$' ||
    problems="$problems; not a console program"
  dlls=$(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p')
  [ -n "$dlls" ] || problems="$problems; no import table"
  for dll in $dlls; do
    case $(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]') in
      kernel32.dll | user32.dll | advapi32.dll | msvcrt.dll) ;;
      *) problems="$problems; imports $dll" ;;
    esac
  done
  [ -z "$problems" ] || fail "${1#"$root"/}:${problems#;}"
  echo "wine-leg: ${1#"$root"/}: $4 console program for $5, imports" $dlls
}

build_exe "$build32" toolchain-i686-mingw.cmake
check_exe "$build32/arrays.exe" i686-w64-mingw32-objdump pei-i386 PE32 i386
if [ "$arch" = x86_64 ]; then
  build_exe "$build64" toolchain-x86_64-mingw.cmake
  check_exe "$build64/arrays.exe" x86_64-w64-mingw32-objdump pei-x86-64 'PE32+' i386:x86-64
fi
exe=$build/arrays.exe
note "running ${exe#"$root"/} ($arch) under $loader: $why"
[ "$arch" = i686 ] || note "${build32#"$root"/}/arrays.exe (i686) built and checked without running it"

# Quiet wine: its diagnostics would land in the program's standard error.
# No .NET or HTML runtime is needed, so the prefix is made without asking
# for them. WINELOADER is the loader wine starts its other processes with.
export WINEDEBUG=-all
export LC_ALL=ru_RU.UTF-8
export WINEDLLOVERRIDES="mscoree=;mshtml="
export WINELOADER="$loader"
export ARRAYS_TEST_TIME_FACTOR="${ARRAYS_TEST_TIME_FACTOR:-3}"
own_prefix=false
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$build/wineprefix"
  own_prefix=true
fi
mkdir -p "$WINEPREFIX"

# A persistent server keeps each start at a few tens of milliseconds. The
# first start in a prefix launches helper processes that inherit the
# caller's streams and outlive the run; started here, on files rather than
# pipes, they cannot hold a test's pipe open.
if $own_prefix; then
  # A server left from an earlier run may be on its way out; start afresh.
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineserver -p
  trap 'wineserver -k 2>/dev/null || true' EXIT
else
  wineserver -p 2>/dev/null || echo "wine-leg: a wineserver already runs for $WINEPREFIX"
fi
# The first start is the worked dialogue; it must end with status 0, or
# nothing after it can work.
warm=$build/warm-up
printf '3\n1\n5\n1\n3\n2\n\n' >"$warm.in"
# Wine makes its prefix at the first start in it, silently: say so first.
[ -f "$WINEPREFIX/system.reg" ] ||
  echo "wine-leg: first start in $WINEPREFIX: wine makes its prefix there, which takes 10 to 30 s and 0.7 to 1.3 GB of disk"
warm_status=0
"$loader" "$exe" <"$warm.in" >"$warm.out" 2>"$warm.err" || warm_status=$?
if [ "$warm_status" != 0 ] || [ ! -s "$warm.out" ]; then
  cat "$warm.err" >&2
  fail "arrays.exe did not run the worked dialogue under $loader (exit status $warm_status, $(wc -c <"$warm.out") bytes out)"
fi

# part NAME COMMAND...: runs one part, says how it went, and records it.
failed=
part() {
  name=$1
  shift
  start=$(date +%s)
  status=0
  "$@" || status=$?
  seconds=$(($(date +%s) - start))
  case $status in
    0) outcome=passed ;;
    77) outcome="skipped (see its SKIP line above)" ;;
    *) outcome="FAILED (exit status $status)" failed="$failed, $name" ;;
  esac
  note "$name: $outcome, $seconds s"
}

part "failure call sites in ${build32#"$root"/}/arrays.exe" \
  sh "$root/tests/call_sites.sh" "$build32/arrays.exe" "$build32/arrays_as_written.exe" \
  i686-w64-mingw32-objdump
[ "$arch" = i686 ] || part "failure call sites in ${exe#"$root"/}" \
  sh "$root/tests/call_sites.sh" "$exe" "$build/arrays_as_written.exe" x86_64-w64-mingw32-objdump
# The zip for Windows users: made by cpack, unpacked, its arrays.exe run once.
part "zip for Windows users (cpack)" sh "$root/tests/install/win_zip.sh" "$build" "$loader"
# The suite's log is shown whole; its "[ NO START ]" lines are counted.
suite_log=$build/e2e.log
run_suite() {
  suite_status=0
  "$e2e" --profile="$profile" "$@" -- "$loader" "$exe" >"$suite_log" 2>&1 || suite_status=$?
  cat "$suite_log"
  return "$suite_status"
}
part "end-to-end suite (--profile=$profile)" run_suite "$@"
no_starts=$(grep -c '^\[ NO START \]' "$suite_log" || :)
[ "$no_starts" = 0 ] ||
  note "the program did not start under wine $no_starts time(s) in the suite: see its [ NO START ] lines"
part "screen test in wine's console (tmux)" \
  sh "$root/tests/terminal/wine_console_dialogue.sh" "$build/screen" "$loader" "$exe"
[ -z "$failed" ] || fail "${failed#, }"
