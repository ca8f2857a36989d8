#!/usr/bin/env bash
# Carries the patches of bench/devices over to the work tree as it stands
# (committed or not), where the code around a device has moved: a patch that
# no longer applies is applied three-way (git apply -3, which finds its lines
# by the blobs the patch names) in a copy of the tree, and written again from
# the copy's difference, its header kept. Where its lines conflict, the copy
# is left for mending and named, with the command that writes the patch.
#
#   bench/devices/refresh.sh [NAME...]   (default: every patch)
#
# Check a refreshed patch as any other: bench/run.sh --devices builds it and
# compares its bytes with the build as shipped.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
objects=$(git -C "$root" rev-parse --path-format=absolute --git-path objects)
work=$(mktemp -d "${TMPDIR:-/tmp}/arrays-refresh.XXXXXX")
names=("$@")
if [ ${#names[@]} = 0 ]; then
  for patch in "$root"/bench/devices/*.patch; do names+=("$(basename "$patch" .patch)"); done
fi
status=0
for name in "${names[@]}"; do
  patch=$root/bench/devices/$name.patch
  [ -e "$patch" ] || { echo "refresh: no bench/devices/$name.patch" >&2; status=2; continue; }
  copy=$work/$name
  mkdir -p "$copy"
  (cd "$root" && tar cf - --exclude='./build*' --exclude=./.git .) | tar -x -C "$copy"
  git -C "$copy" init -q
  echo "$objects" >"$copy/.git/objects/info/alternates"
  git -C "$copy" add -A
  git -C "$copy" -c user.name=refresh -c user.email=refresh@localhost commit -qm "the tree"
  if (cd "$copy" && git apply --check "$patch" 2>/dev/null); then
    echo "$name: applies as it is"
    rm -rf "$copy"
  elif (cd "$copy" && git apply -3 "$patch" >"$copy.log" 2>&1); then
    { sed '/^diff --git /,$d' "$patch"; git -C "$copy" diff HEAD; } >"$copy.patch"
    mv "$copy.patch" "$patch"
    echo "$name: refreshed"
    rm -rf "$copy" "$copy.log"
  else
    cat "$copy.log" >&2
    echo "$name: conflicts; mend the files above in $copy, then write the patch with" >&2
    echo "  { sed '/^diff --git /,\$d' '$patch'; git -C '$copy' diff HEAD; } >'$patch.new' && mv '$patch.new' '$patch'" >&2
    status=1
  fi
done
[ "$status" != 0 ] || rm -rf "$work"
exit "$status"
