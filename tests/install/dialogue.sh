# Shared by the install tests: runs an installed arrays on a short keyboard
# dialogue and on a bad answer, and compares every byte it writes.
# Sourced; defines check_dialogue BINARY SCRATCH_DIR.

. "$(dirname "$0")/../lib.sh"

# Text given in UTF-8, one line an argument; each line gets CR LF and the
# whole is converted to code page 866, which is what the program writes.
cp866_lines() {
  for line in "$@"; do printf '%s\r\n' "$line"; done | iconv -f UTF-8 -t CP866
}

check_dialogue() {
  bin=$1 dir=$2
  # Dimension 2, typed in, elements 1 and 2, delete position 1 (the maximum
  # of the descending order), Enter.
  printf '2\n1\n1\n2\n1\n\n' >"$dir/input"
  {
    printf '%s' 'Укажите размерность массива ' \
      'Укажите способ ввода (1: С клавиатуры 2: Датчиком случайных чисел) ' \
      'Элемент равен ' 'Элемент равен ' | iconv -f UTF-8 -t CP866
    cp866_lines 'сумма равна 3' 'максимальное 2' 'его номер 2' \
      'миниамльное 1' 'его номер 1' 'упор. по возрастанию' \
      'элемент массива равен 1' 'элемент массива равен 2' \
      'элемент массива равен 2' 'элемент массива равен 1' \
      'номер удаляемого ' 'элемент массива равен 1'
  } >"$dir/expected"

  status=0
  "$bin" <"$dir/input" >"$dir/stdout" 2>"$dir/stderr" || status=$?
  expect_status 0 "$status" "$bin" "$dir/stderr"
  [ ! -s "$dir/stderr" ] || fail "$bin wrote to stderr: $(cat "$dir/stderr")"
  same_bytes "$dir/expected" "$dir/stdout" "$bin: the dialogue's output differs"

  # A failure report names the program by its file name, wherever it lies.
  status=0
  printf 'abc\n' | "$bin" >"$dir/stdout" 2>"$dir/stderr" || status=$?
  expect_status 1 "$status" "$bin on 'abc'" "$dir/stderr"
  printf '%s' 'Укажите размерность массива ' | iconv -f UTF-8 -t CP866 >"$dir/expected"
  same_bytes "$dir/expected" "$dir/stdout" "$bin on 'abc': stdout should hold only the dimension prompt"
  name=$(basename "$bin")
  printf 'Exception EInOutError in module %s at ########.\r\nInvalid numeric input.\r\n\r\n' \
    "$name" >"$dir/expected"
  # The address depends on the build: compare its form, not its value.
  LC_ALL=C sed 's/ at [0-9A-F]\{8\}\.\r$/ at ########.\r/' "$dir/stderr" >"$dir/stderr.masked"
  same_bytes "$dir/expected" "$dir/stderr.masked" "$bin on 'abc': the failure report differs"
}

