#!/bin/sh
# An installed program runs the short keyboard dialogue and reports bad
# input, every byte it writes compared (check_dialogue). The source
# package's smoke test (debian/tests) runs it on /usr/bin/arrays.
# Usage: installed_dialogue.sh PROGRAM SCRATCH_DIR
set -eu
. "$(dirname "$0")/dialogue.sh"
mkdir -p "$2"
check_dialogue "$1" "$2"
echo "PASS: $1 runs the dialogue and reports bad input"
