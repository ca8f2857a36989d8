#!/bin/sh
# The zip a Windows user gets: cpack in the Windows build makes
# arrays-<version>-win32.zip (win64 from a 64-bit build), one folder with
# arrays.exe, LICENSE.txt and README.txt, the texts in ASCII with CR LF line
# ends; unpacked, its arrays.exe runs the worked dialogue under wine.
#
#   tests/install/win_zip.sh BUILD_DIR [WINE]
#
# WINE is the command that runs the program (default: wine). tests/wine-leg.sh
# runs this once arrays.exe is built, with its wine set up. Run alone, it uses
# the same settings and the wine prefix inside the build directory, and waits
# for that prefix's wine processes to end.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
wine=${2:-wine}
. "$here/dialogue.sh"
need cpack cmake "$wine" wineserver iconv od

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
# 32 or 64 bits: the machine field of the program's PE header.
exe=$build/arrays.exe
[ -f "$exe" ] || fail "$exe is not built"
pe=$(od -A n -t u4 -j 60 -N 4 "$exe" | tr -d ' ')
case $(od -A n -t x2 -j $((pe + 4)) -N 2 "$exe" | tr -d ' ') in
  014c) bits=32 ;;
  8664) bits=64 ;;
  *) fail "$exe is neither an i386 nor an x86-64 program" ;;
esac
name=arrays-$version-win$bits
scratch=$build/win_zip.d
rm -rf "$scratch" "$build/$name.zip" && mkdir -p "$scratch/unpacked"

(cd "$build" && cpack) >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed in $build"; }
zip=$build/$name.zip
[ -f "$zip" ] || { cat "$scratch/cpack.log" >&2; fail "cpack made no $name.zip"; }
echo "package: $name.zip"

cmake -E tar tf "$zip" | LC_ALL=C sort >"$scratch/listing"
printf '%s\n' "$name/arrays.exe" "$name/LICENSE.txt" "$name/README.txt" | LC_ALL=C sort >"$scratch/want"
same_bytes "$scratch/want" "$scratch/listing" "the zip holds other files than these"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip") || fail "the zip does not unpack"
dir=$scratch/unpacked/$name

# Texts that read the same in Notepad and on a console: printable ASCII,
# every line ended by CR LF, and nothing after the last one.
for text in LICENSE.txt README.txt; do
  ! LC_ALL=C grep -q "$(printf '[^ -~\r]')" "$dir/$text" ||
    fail "$text has a byte outside printable ASCII besides the line ends"
  LC_ALL=C awk '!/\r$/ || /\r./ { bad = 1 } END { exit bad }' "$dir/$text" ||
    fail "$text has a line that does not end in CR LF"
  [ "$(tail -c 2 "$dir/$text" | od -A n -t x1 | tr -d ' \n')" = 0d0a ] ||
    fail "$text does not end in CR LF"
done
tr -d '\r' <"$dir/LICENSE.txt" | same_bytes "$root/LICENSE" - "LICENSE.txt is not LICENSE"
grep -q 'arrays\.exe' "$dir/README.txt" || fail "README.txt does not say how to run arrays.exe"

# The worked dialogue: dimension 3, elements 5 1 3 typed in, position 2
# deleted, then Enter.
export WINEDEBUG=-all LC_ALL=ru_RU.UTF-8 WINEDLLOVERRIDES="mscoree=;mshtml="
own_prefix=false
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$build/wineprefix"
  own_prefix=true
  mkdir -p "$WINEPREFIX"
fi
printf '3\n1\n5\n1\n3\n2\n\n' >"$scratch/input"
{
  printf '%s' 'Укажите размерность массива ' \
    'Укажите способ ввода (1: С клавиатуры 2: Датчиком случайных чисел) ' \
    'Элемент равен ' 'Элемент равен ' 'Элемент равен ' | iconv -f UTF-8 -t CP866
  cp866_lines 'сумма равна 9' 'максимальное 5' 'его номер 1' 'миниамльное 1' \
    'его номер 2' 'не упорядочен' 'элемент массива равен 1' \
    'элемент массива равен 3' 'элемент массива равен 5' \
    'элемент массива равен 5' 'элемент массива равен 3' \
    'элемент массива равен 1' 'номер удаляемого ' \
    'элемент массива равен 5' 'элемент массива равен 1'
} >"$scratch/expected"
status=0
(cd "$dir" && "$wine" arrays.exe <"$scratch/input" >"$scratch/stdout" 2>"$scratch/stderr") || status=$?
if $own_prefix; then wineserver -w; fi
if [ "$status" -eq 126 ] && grep -q 'Exec format error' "$scratch/stderr"; then
  fail "$wine cannot start on this machine (its kernel runs no 32-bit programs?): $(cat "$scratch/stderr")"
fi
expect_status 0 "$status" "arrays.exe from the zip" "$scratch/stderr"
same_bytes "$scratch/expected" "$scratch/stdout" "arrays.exe from the zip wrote another dialogue"
echo "PASS: $name.zip unpacked, and its arrays.exe ran the dialogue under wine"
