# Sourced by the install tests: a copy of the source tree.
#
#   copy_sources SOURCE_DIR DEST_DIR
#
# copies every file of SOURCE_DIR into DEST_DIR but the repository (.git)
# and the build folders, whatever their names: every folder that holds a
# CMakeCache.txt, with all it holds.

. "$(dirname "$0")/../lib.sh"

copy_sources() {
  copy_from=$1 copy_to=$2
  copy_skip=$(mktemp)
  (cd "$copy_from" && find . -name CMakeCache.txt -type f) |
    sed 's|/CMakeCache\.txt$||' >"$copy_skip"
  echo ./.git >>"$copy_skip"
  mkdir -p "$copy_to"
  (cd "$copy_from" && tar -cf - --anchored --exclude-from="$copy_skip" .) |
    (cd "$copy_to" && tar -xf -) || { rm -f "$copy_skip"; fail "cannot copy $copy_from to $copy_to"; }
  rm -f "$copy_skip"
}
