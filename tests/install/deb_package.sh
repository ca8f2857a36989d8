#!/bin/sh
# CPack builds the Debian package, with its library dependencies from
# dpkg-shlibdeps or, where packing finds it missing, a fixed list and a line
# that says so; lintian finds nothing in it; installed by
# dpkg into a scratch root it holds the program, the manual page that man
# finds by name, the copyright file with the licence and the changelog, and
# the program runs.
# Usage: deb_package.sh CPACK CPACK_CONFIG CONFIG MAN_PAGE LICENSE SCRATCH_DIR
set -eu
cpack=$1 config_file=$2 config=$3 page=$4 license=$5 scratch=$6
. "$(dirname "$0")/dialogue.sh"
. "$(dirname "$0")/hide_tools.sh"
need dpkg dpkg-deb lintian man gzip file dpkg-shlibdeps

rm -rf "$scratch" && mkdir -p "$scratch/out"
# -B keeps the package and CPack's staging inside the scratch directory, so
# this test shares nothing with a "make package" in the build tree.
"$cpack" --config "$config_file" -C "$config" -G DEB -B "$scratch/out" \
  >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }

set -- "$scratch"/out/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "want one .deb in $scratch/out, found: $*"
deb=$1
echo "package: $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = arrays ] || fail "Package is '$(field Package)'"
version=$(field Version)
[ -n "$version" ] || fail "Version is empty"
case $(field Maintainer) in
  ?*' <'?*@?*'>') ;;
  *) fail "Maintainer is not 'Name <address>': '$(field Maintainer)'" ;;
esac
case $(field Depends) in
  *libc6*) ;;
  *) fail "Depends does not name libc6: '$(field Depends)'" ;;
esac

# Recommended, since the dialogue cannot be read on a UTF-8 terminal without
# it (the luit that converts code page 866).
[ "$(field Recommends)" = luit ] || fail "Recommends is '$(field Recommends)', want luit"

# The library dependencies come from dpkg-shlibdeps, found when packing.
# Where it or file, which CPack needs to run it, is missing, packing says so
# in one line and the package names a fixed list instead.
fixed='libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1'
! grep -q 'Packing without' "$scratch/cpack.log" || fail "cpack: $(grep 'Packing without' "$scratch/cpack.log")"
[ "$(field Depends)" != "$fixed" ] || fail "Depends is the fixed list, with dpkg-shlibdeps and file installed"
for case in 'dpkg-shlibdeps file|dpkg-shlibdeps (Debian package dpkg-dev) and file (Debian package file)' \
  'file|file (Debian package file)' 'dpkg-shlibdeps|dpkg-shlibdeps (Debian package dpkg-dev)'; do
  tools=${case%%|*} named=${case#*|}
  dir=$scratch/without-$(echo "$tools" | tr ' ' -)
  # shellcheck disable=SC2086 # one word a tool
  path_without "$dir/bin" $tools
  PATH=$dir/bin "$cpack" --config "$config_file" -C "$config" -G DEB -B "$dir/out" \
    -D CMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF >"$dir/cpack.log" 2>&1 ||
    { cat "$dir/cpack.log" >&2; fail "cpack without $tools failed"; }
  said=$(grep -E 'dpkg-dev|package file|fixed list|not found' "$dir/cpack.log" || :)
  want="-- Packing without $named: the .deb depends on the fixed list $fixed"
  [ "$said" = "$want" ] || { cat "$dir/cpack.log" >&2; fail "cpack without $tools said '$said', want the one line '$want'"; }
  got=$(dpkg-deb --field "$dir"/out/*.deb Depends)
  [ "$got" = "$fixed" ] || fail "without $tools, Depends is '$got', want '$fixed'"
done

# Exactly these files: a stray test binary or library would show here.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $NF }' | LC_ALL=C sort >"$scratch/contents"
printf '%s\n' ./usr/bin/arrays ./usr/share/doc/arrays/changelog.gz \
  ./usr/share/doc/arrays/copyright ./usr/share/man/man1/arrays.1.gz | LC_ALL=C sort >"$scratch/want"
same_bytes "$scratch/want" "$scratch/contents" "the package holds other files than these"

# Every tag lintian has, pedantic and experimental ones included, fails the
# test, but one: hardening-no-fortify-functions. lintian gives it to any
# binary that calls read() or readlink() and no __*_chk function, and
# _FORTIFY_SOURCE has nothing to check in this one: read() fills a buffer
# whose size is only known at run time, and readlink() has a length that the
# compiler proves fits its buffer. Built with -D_FORTIFY_SOURCE=2 or 3 the
# binary calls the same functions and gets the same tag.
status=0
lintian --display-info --pedantic --display-experimental --fail-on none \
  "$deb" >"$scratch/lintian.log" 2>"$scratch/lintian.err" || status=$?
[ "$status" -eq 0 ] || cat "$scratch/lintian.log" >&2
expect_status 0 "$status" lintian "$scratch/lintian.err"
tags=$(grep -E '^[A-Z]: ' "$scratch/lintian.log" |
  grep -v -x -F 'I: arrays: hardening-no-fortify-functions [usr/bin/arrays]' || :)
[ -z "$tags" ] || fail "lintian: $tags"

# A real install, by dpkg's own rules, into an empty root of its own; the
# system's libraries stand in for the dependencies.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root -i "$deb" >"$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log" >&2; fail "dpkg -i failed"; }
[ "$(dpkg-query --root="$root" -W -f '${Status}' arrays)" = "install ok installed" ] ||
  fail "dpkg does not list arrays as installed"
[ -x "$root/usr/bin/arrays" ] || fail "usr/bin/arrays is not executable after dpkg -i"

# The compressed files carry no name and no time stamp (gzip -n): header
# flags and modification time all zero.
for gz in usr/share/man/man1/arrays.1.gz usr/share/doc/arrays/changelog.gz; do
  header=$(od -A n -t x1 -j 3 -N 5 "$root/$gz" | tr -d ' \n')
  [ "$header" = 0000000000 ] || fail "$gz: gzip header flags and time are $header, want zeros"
done
gzip -dc "$root/usr/share/man/man1/arrays.1.gz" |
  same_bytes "$page" - "the packaged manual page differs from $page"
top=$(gzip -dc "$root/usr/share/doc/arrays/changelog.gz" | head -n 1)
[ "$top" = "arrays ($version) unstable; urgency=medium" ] ||
  fail "the changelog's latest entry is '$top', not version $version"

# man finds the page by name where the package put it.
text=$(LC_ALL=C.UTF-8 MANPATH="$root/usr/share/man" MANWIDTH=100 man -P cat arrays 2>"$scratch/man.err") ||
  { cat "$scratch/man.err" >&2; fail "man arrays failed"; }
for want in 'arrays - exercises on one array of integers' 'Укажите размерность массива 3'; do
  case $text in
    *"$want"*) ;;
    *) fail "man arrays does not show '$want'" ;;
  esac
done

# The copyright file is machine-readable and carries the licence: its
# copyright line, and its text, indented, with " ." for each empty line.
copyright=$root/usr/share/doc/arrays/copyright
[ "$(head -n 1 "$copyright")" = 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
  fail "copyright: the first line is not the Format field"
holders=$(sed -n 's/^Copyright (c) //p' "$license")
grep -q -x -F "Copyright: $holders" "$copyright" || fail "copyright: no 'Copyright: $holders' line"
sed -n '/^Permission is hereby granted/,$p' "$license" >"$scratch/license.want"
sed -n '/^License: Expat$/,/^[^ ]/{/^ /p;}' "$copyright" | sed 's/^ //; s/^\.$//' >"$scratch/license.got"
same_bytes "$scratch/license.want" "$scratch/license.got" "copyright: the licence text differs from $license"

check_dialogue "$root/usr/bin/arrays" "$scratch"
echo "PASS: $(basename "$deb") is lintian-clean, installed and run"
