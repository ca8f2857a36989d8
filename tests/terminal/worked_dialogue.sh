# Sourced by the terminal tests: the worked dialogue typed into a real
# terminal and read back from its screen. tmux runs the program, the test
# types with send-keys and reads the screen with capture-pane. The screen must
# show the prompts and results as Russian text, and each prompt must be on the
# screen before the program waits for its answer.
#
# The caller sets `scratch` (a directory, made afresh here) and LC_ALL, then
# calls
#   screen_dialogue 'COMMAND' WHAT
# COMMAND is one shell command line that tmux runs in a 100x40 terminal; it
# must write the program's exit status to $scratch/status when the program
# ends. WHAT names the setting in the final PASS line.

. "$(dirname "$0")/../lib.sh"
# A failure shows the screen as last read.
on_fail() { [ -z "${screen:-}" ] || printf 'screen:\n%s\n' "$screen" >&2; }

screen_dialogue() {
  need tmux
  tries_allowed=$((200 * ${ARRAYS_TEST_TIME_FACTOR:-1}))
  rm -rf "$scratch" && mkdir -p "$scratch"
  socket=$scratch/tmux.sock
  # A private server on its own socket, with no user configuration.
  export TERM=xterm
  unset TMUX
  trap 'tm kill-server 2>/dev/null || :' EXIT
  tm -f /dev/null new-session -d -s arrays -x 100 -y 40 "$1"

  wait_for 'Укажите размерность массива'
  type_line 3
  wait_for 'Укажите способ ввода (1: С клавиатуры 2: Датчиком случайных чисел)'
  type_line 1
  n=0
  for value in 5 1 3; do
    n=$((n + 1))
    wait_for 'Элемент равен' $n
    type_line $value
  done
  wait_for 'номер удаляемого'
  type_line 2
  cat >"$scratch/expected" <<'SCREEN'
Укажите размерность массива 3
Укажите способ ввода (1: С клавиатуры 2: Датчиком случайных чисел) 1
Элемент равен 5
Элемент равен 1
Элемент равен 3
сумма равна 9
максимальное 5
его номер 1
миниамльное 1
его номер 2
не упорядочен
элемент массива равен 1
элемент массива равен 3
элемент массива равен 5
элемент массива равен 5
элемент массива равен 3
элемент массива равен 1
номер удаляемого
2
элемент массива равен 5
элемент массива равен 1
SCREEN
  # The program now waits for Enter. The screen is read until it shows the
  # whole dialogue: a line can be drawn in parts on a busy machine.
  within_time screen_shows_expected || :
  [ ! -e "$scratch/status" ] || fail "the program ended before the final Enter"
  screen=  # the difference shows it
  same_bytes "$scratch/expected" "$scratch/screen" "the screen differs from the expected dialogue"

  tm send-keys -t arrays Enter

  within_time test -s "$scratch/status" ||
    fail "the program did not end within $((tries_allowed / 10)) s of the final Enter"
  expect_status 0 "$(cat "$scratch/status")" "the program"

  echo "PASS: the dialogue reads as Russian text $2"
}

tm() { tmux -S "$socket" "$@"; }
screen=
capture() { screen=$(tm capture-pane -p -t arrays); }
# Runs the command given every 0.1 s until it succeeds; fails where it has
# not within 20 s, times the time factor.
within_time() {
  tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -le "$tries_allowed" ] || return 1
    sleep 0.1
  done
}
# Whether the screen holds $2 lines that contain $1.
screen_has() {
  capture
  [ "$(printf '%s\n' "$screen" | grep -c -F -- "$1" || :)" -ge "$2" ]
}
# Whether the screen's first lines are the expected dialogue, kept in $scratch/screen.
screen_shows_expected() {
  capture
  printf '%s\n' "$screen" | head -n 21 >"$scratch/screen"
  cmp -s "$scratch/expected" "$scratch/screen"
}
# Waits until the screen holds $2 lines (one by default) that contain $1.
wait_for() {
  within_time screen_has "$1" "${2:-1}" ||
    fail "no ${2:-1} line(s) with '$1' on the screen after $((tries_allowed / 10)) s"
}
type_line() { tm send-keys -t arrays -l "$1"; tm send-keys -t arrays Enter; }
