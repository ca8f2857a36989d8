#!/bin/sh
# The Windows build in wine's console, the closest thing to a Windows console
# here: tmux runs arrays.exe under wine, and the worked dialogue typed there
# must read as Russian text (worked_dialogue.sh). In a Russian locale wine
# shows the program's code page 866 bytes through the console's code page.
# Usage: wine_console_dialogue.sh SCRATCH_DIR WINE_LOADER ARRAYS_EXE
# The caller sets up the wine prefix (WINEPREFIX and the rest are passed on).
set -eu
scratch=$1 loader=$2 exe=$3
. "$(dirname "$0")/worked_dialogue.sh"

export LC_ALL=ru_RU.UTF-8
screen_dialogue \
  "sh -c '\"\$@\"; echo \$? >\"\$0\"' '$scratch/status' '$loader' '$exe'" \
  "in wine's console"
