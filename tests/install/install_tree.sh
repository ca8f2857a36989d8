#!/bin/sh
# cmake --install puts the program into bin/, the compressed manual page into
# share/man/man1/ and the copyright file and changelog into share/doc/arrays/,
# and the installed program runs.
# Usage: install_tree.sh CMAKE BUILD_DIR CONFIG MAN_PAGE SCRATCH_DIR
set -eu
cmake=$1 build=$2 config=$3 page=$4 scratch=$5
. "$(dirname "$0")/dialogue.sh"

rm -rf "$scratch" && mkdir -p "$scratch"
prefix=$scratch/prefix
"$cmake" --install "$build" --config "$config" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }

[ -x "$prefix/bin/arrays" ] || fail "bin/arrays is missing or not executable"
gzip -dc "$prefix/share/man/man1/arrays.1.gz" >"$scratch/arrays.1" ||
  fail "share/man/man1/arrays.1.gz is missing or not gzip"
same_bytes "$page" "$scratch/arrays.1" "the installed manual page differs from $page"
# Nothing else: a stray test binary or library would end up in the package.
(cd "$prefix" && find . -type f | LC_ALL=C sort) >"$scratch/files"
printf '%s\n' ./bin/arrays ./share/doc/arrays/changelog.gz ./share/doc/arrays/copyright \
  ./share/man/man1/arrays.1.gz | LC_ALL=C sort >"$scratch/want"
same_bytes "$scratch/want" "$scratch/files" "the installed files differ"

check_dialogue "$prefix/bin/arrays" "$scratch"
echo "PASS: installed into $prefix"
