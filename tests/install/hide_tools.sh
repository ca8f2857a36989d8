# Sourced by the install tests: a PATH on which chosen programs are missing.
#
#   path_without DIR TOOL...
#
# fills DIR with links to every program on PATH but the TOOLs; PATH=DIR then
# lacks them. CMake looks for programs in its system folders too, so a test
# that runs cmake or cpack on that PATH also gives it
# -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF.
path_without() {
  without_dir=$1
  shift
  mkdir -p "$without_dir"
  without_ifs=$IFS
  IFS=:
  # One ln for each folder; a name already linked from an earlier folder of
  # PATH stays as it is, as PATH would find it.
  for without_path_dir in $PATH; do
    [ -d "$without_path_dir" ] || continue
    IFS=$without_ifs
    ln -s "$without_path_dir"/* "$without_dir"/ 2>/dev/null || :
    IFS=:
  done
  IFS=$without_ifs
  for without_name in "$@"; do
    rm -f "$without_dir/$without_name"
    ! PATH=$without_dir command -v "$without_name" >/dev/null ||
      fail "$without_name is still on PATH"
  done
}
