#!/bin/sh
# The Windows leg of the tests: cross-builds arrays.exe and runs the
# end-to-end suite against it under wine.
#
#   tests/wine-leg.sh path/to/arrays_e2e [extra arguments for the suite]
#
# ARRAYS_WIN32_BUILD names the build directory (default build-win32 in the
# source tree); WINEPREFIX the wine prefix (default: one inside that build
# directory, made on the first run, which takes a few seconds).
# Without the cross compiler, wine or a ru_RU.UTF-8 locale the leg is skipped
# and the script exits 0, unless CI=true, where a skipped leg is a failure.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ARRAYS_WIN32_BUILD:-$root/build-win32}

if [ $# -lt 1 ]; then
  echo "usage: $0 path/to/arrays_e2e [suite arguments]" >&2
  exit 2
fi
e2e=$1
shift

missing=
for tool in i686-w64-mingw32-g++ wine wineserver; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
# Wine takes its ANSI and OEM code pages (1251 and 866 for Russian, the
# setting the program's texts are made for) from the locale.
locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8' || missing="$missing ru_RU.UTF-8-locale"
if [ -n "$missing" ]; then
  if [ "${CI:-}" = true ]; then
    echo "Windows leg FAILED: not installed:$missing" >&2
    exit 1
  fi
  echo "Windows leg skipped: not installed:$missing"
  exit 0
fi

cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DARRAYS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel 2
exe=$build/arrays.exe

# Quiet wine: its diagnostics would land in the program's standard error.
# No .NET or HTML runtime is needed, so the prefix is made without asking
# for them.
export WINEDEBUG=-all
export LC_ALL=ru_RU.UTF-8
export WINEDLLOVERRIDES="mscoree=;mshtml="
own_prefix=false
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$build/wineprefix"
  own_prefix=true
fi
mkdir -p "$WINEPREFIX"

# A persistent server keeps each start at a few tens of milliseconds. The
# first start in a prefix launches helper processes that inherit the
# caller's streams and outlive the run; started here, away from any pipe,
# they cannot hold a test's pipe open.
if $own_prefix; then
  # A server left from an earlier run may be on its way out; start afresh.
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineserver -p
  trap 'wineserver -k 2>/dev/null || true' EXIT
else
  wineserver -p 2>/dev/null || echo "wine-leg: a wineserver already runs for $WINEPREFIX"
fi
wine "$exe" </dev/null >/dev/null 2>&1 || true
# The zip for Windows users: made by cpack, unpacked, its arrays.exe run once.
sh "$root/tests/install/win_zip.sh" "$build"

"$e2e" --profile=wine "$@" -- wine "$exe"
