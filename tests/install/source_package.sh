#!/bin/sh
# The source package (debian/) as Debian builds and checks it:
#  - a copy of the tree, with a release tarball of it without debian/, is
#    built with dpkg-buildpackage -us -uc, the quick tests run by the build;
#  - lintian --pedantic -I finds no error and no warning in the source and
#    binary packages (debian/arrays.lintian-overrides says why for the one
#    it overrides);
#  - the autopkgtest suite (debian/tests) passes on the built package, with
#    the null runner: here, on this machine, which installs the package (so
#    this needs root) and removes it again after;
#  - a second build, binary only and without the tests, from a folder of
#    another name and depth, in another time zone, umask and locale, gives
#    the same .deb files, byte for byte.
# Usage: source_package.sh SOURCE_DIR SCRATCH_DIR
#
# The builds run two jobs, or one where ARRAYS_JOBS is 1.
set -eu
source=$1 scratch=$2
. "$(dirname "$0")/sources.sh"
need dpkg-buildpackage dpkg-parsechangelog dpkg-checkbuilddeps dh lintian autopkgtest flock
[ "$(id -u)" = 0 ] || skip_or_fail "autopkgtest's null runner installs the package: run as root"
missing=$(cd "$source" && dpkg-checkbuilddeps 2>&1) ||
  skip_or_fail "the build dependencies are not installed: ${missing#*: } (apt-get build-dep ./)"
jobs=2
[ "${ARRAYS_JOBS:-}" != 1 ] || jobs=1
# The suites inside the build report to it, not to the run around this test.
unset ARRAYS_SKIPS ARRAYS_LEG_NOTES
# Another apt or dpkg at work on this machine is waited for, not a failure.
export APT_CONFIG="$scratch/apt.conf"

version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
upstream=${version%-*}
epoch=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Timestamp)
arch=$(dpkg --print-architecture)
debs="arrays_${version}_$arch.deb arrays-dbgsym_${version}_$arch.deb"
rm -rf "$scratch" && mkdir -p "$scratch/one"
echo 'DPkg::Lock::Timeout "900";' >"$APT_CONFIG"

# The release tarball: the tree without debian/, its files in name order,
# owned by root, stamped with the changelog's date.
tree=$scratch/one/arrays-$upstream
copy_sources "$source" "$tree"
mv "$tree/debian" "$scratch/debian"
(cd "$scratch/one" && tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" \
  -cf - "arrays-$upstream" | gzip -9n >"arrays_$upstream.orig.tar.gz")
mv "$scratch/debian" "$tree/debian"

log=$scratch/one/build.log
echo "building the source and binary packages in $tree (log: $log)"
(cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc) >"$log" 2>&1 ||
  { tail -n 80 "$log" >&2; fail "dpkg-buildpackage failed (log: $log)"; }
grep -E '^100% tests passed, 0 tests failed out of [1-9]' "$log" ||
  { tail -n 80 "$log" >&2; fail "the build did not run its tests (log: $log)"; }
changes=$scratch/one/arrays_${version}_$arch.changes
for deb in $debs; do
  [ -f "$scratch/one/$deb" ] || fail "the build made no $deb"
done

# Exactly these files: the program, its manual page, both changelogs, the
# copyright file (debian/copyright, as the build makes it from LICENSE) and
# lintian's overrides.
deb=$scratch/one/arrays_${version}_$arch.deb
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $NF }' | LC_ALL=C sort >"$scratch/contents"
printf '%s\n' ./usr/bin/arrays ./usr/share/doc/arrays/changelog.Debian.gz \
  ./usr/share/doc/arrays/changelog.gz ./usr/share/doc/arrays/copyright \
  ./usr/share/lintian/overrides/arrays ./usr/share/man/man1/arrays.1.gz |
  LC_ALL=C sort >"$scratch/want"
same_bytes "$scratch/want" "$scratch/contents" "the package holds other files than these"

echo "lintian --pedantic -I on $changes"
status=0
lintian --pedantic -I --fail-on error,warning "$changes" >"$scratch/lintian.log" 2>&1 || status=$?
cat "$scratch/lintian.log"
[ "$status" = 0 ] || fail "lintian finds errors or warnings (above)"

# One autopkgtest on this machine at a time: each installs and removes the
# same package. A package of this version that an earlier run left behind
# is removed too; any other arrays would be replaced, and is not touched.
lock=${TMPDIR:-/tmp}/arrays-autopkgtest.lock
(
  flock 9
  installed=$(dpkg-query -W -f '${Version}' arrays 2>/dev/null || :)
  [ -z "$installed" ] || [ "$installed" = "$version" ] ||
    skip_or_fail "arrays $installed is installed here, and the null runner would replace it"
  echo "autopkgtest on the built package (null runner: installs it here)"
  status=0
  autopkgtest --output-dir "$scratch/autopkgtest" "$changes" -- null \
    >"$scratch/autopkgtest.log" 2>&1 || status=$?
  # What the run installed: the package, and the one that stood for the
  # tests' dependencies where autopkgtest left it.
  left=$(dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' arrays arrays-dbgsym \
    autopkgtest-satdep 2>/dev/null | awk '$1 != "un" { print $2 }')
  # shellcheck disable=SC2086 # one word a package
  [ -z "$left" ] || apt-get purge -y -q $left >"$scratch/purge.log" 2>&1 ||
    { cat "$scratch/purge.log" >&2; fail "cannot remove $left again"; }
  cat "$scratch/autopkgtest/summary" 2>/dev/null || :
  [ "$status" = 0 ] || { tail -n 80 "$scratch/autopkgtest.log" >&2; fail "autopkgtest: exit status $status"; }
) 9>"$lock"

# The same packages from a folder of another name, another time zone, umask
# and locale, and without the tests.
two=$scratch/elsewhere/a/second.copy
copy_sources "$source" "$two"
log=$scratch/elsewhere/a/build.log
echo "building the binary packages again in $two, without the tests (log: $log)"
(cd "$two" && umask 007 && TZ=XYZ-9 LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS="nocheck parallel=$jobs" \
  dpkg-buildpackage -us -uc -b -Pnocheck) >"$log" 2>&1 ||
  { tail -n 80 "$log" >&2; fail "the second dpkg-buildpackage failed (log: $log)"; }
# Without the tests, GoogleTest is not even looked for.
[ ! -e "$two/obj-$(dpkg-architecture -q DEB_HOST_GNU_TYPE)/tests" ] ||
  fail "the build with DEB_BUILD_OPTIONS=nocheck configured the tests"
for deb in $debs; do
  cmp "$scratch/one/$deb" "$scratch/elsewhere/a/$deb" ||
    fail "$deb differs between the two builds"
done
echo "PASS: arrays $version built with its tests, lintian-clean, autopkgtest passed, the same from two folders"
