#!/bin/sh
# CPack builds the Debian package; unpacked into a scratch root it holds the
# program and the manual page in their places, and the program runs.
# Usage: deb_package.sh CPACK CPACK_CONFIG CONFIG MAN_PAGE SCRATCH_DIR
set -eu
cpack=$1 config_file=$2 config=$3 page=$4 scratch=$5
. "$(dirname "$0")/dialogue.sh"
need dpkg-deb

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
[ -n "$(field Version)" ] || fail "Version is empty"
[ -n "$(field Maintainer)" ] || fail "Maintainer is empty"
case $(field Depends) in
  *libc6*) ;;
  *) fail "Depends does not name libc6: '$(field Depends)'" ;;
esac

dpkg-deb --contents "$deb" >"$scratch/contents"
for path in ./usr/bin/arrays ./usr/share/man/man1/arrays.1; do
  grep -q " $path\$" "$scratch/contents" || { cat "$scratch/contents" >&2; fail "$path is not in the package"; }
done

root=$scratch/root
dpkg -x "$deb" "$root" 2>"$scratch/dpkg.log" || { cat "$scratch/dpkg.log" >&2; fail "dpkg -x failed"; }
[ -x "$root/usr/bin/arrays" ] || fail "usr/bin/arrays is not executable after dpkg -x"
cmp -s "$page" "$root/usr/share/man/man1/arrays.1" || fail "the packaged manual page differs from $page"

check_dialogue "$root/usr/bin/arrays" "$scratch"
echo "PASS: $(basename "$deb") unpacked and run"
