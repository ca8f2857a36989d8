#!/bin/sh
# The files of the source package (debian/) agree with the project's own:
# debian/copyright is, byte for byte, the copyright file that the build makes
# from LICENSE; the maintainer that AUTHORS keeps is the one that
# debian/control names and that signs the latest entries of debian/changelog
# and docs/changelog; and debian/changelog's latest entry packs the
# project's version.
# Usage: debian_files.sh SOURCE_DIR GENERATED_COPYRIGHT VERSION
set -eu
source=$1 copyright=$2 version=$3
. "$(dirname "$0")/../lib.sh"

same_bytes "$copyright" "$source/debian/copyright" \
  "debian/copyright differs from the copyright file made from LICENSE ($copyright)"
maintainer=$(sed -n 's/^Maintainer: //p' "$source/AUTHORS")
[ -n "$maintainer" ] || fail "AUTHORS has no line 'Maintainer: Name <address>'"
got=$(sed -n 's/^Maintainer: //p' "$source/debian/control")
[ "$got" = "$maintainer" ] || fail "debian/control names '$got', AUTHORS '$maintainer'"
for changelog in debian/changelog docs/changelog; do
  got=$(sed -n 's/^ -- \(.*>\)  .*/\1/p' "$source/$changelog" | head -n 1)
  [ "$got" = "$maintainer" ] ||
    fail "$changelog: the latest entry is signed '$got', AUTHORS names '$maintainer'"
done
top=$(head -n 1 "$source/debian/changelog")
case $top in
  "arrays ($version-"[0-9]*") "*) ;;
  *) fail "debian/changelog: the latest entry is '$top', not a packing of version $version" ;;
esac
echo "PASS: debian/ agrees with LICENSE, AUTHORS and version $version"
