#!/bin/sh
# A real terminal: tmux runs the program under luit -encoding CP866, and the
# worked dialogue typed there must read as Russian text (worked_dialogue.sh).
# Usage: luit_dialogue.sh PROGRAM SCRATCH_DIR
set -eu
program=$1 scratch=$2
. "$(dirname "$0")/worked_dialogue.sh"

need luit
# Older builds of luit know code page 866 only as a character set, not as an
# encoding, and show it as Latin-1.
luit -list 2>&1 | grep -q '^ *CP866:' || skip_or_fail "this luit has no CP866 encoding (Debian package luit has)"

export LC_ALL=C.UTF-8
# luit does not pass on its child's exit status; a shell inside records it.
screen_dialogue \
  "luit -encoding CP866 sh -c '\"\$0\"; echo \$? >\"\$1\"' '$program' '$scratch/status'" \
  "under luit"
