#!/bin/sh
# The manual page formats without a single warning, on a Unicode terminal, on
# an ASCII one and on paper, and passes mandoc's lint.
# Usage: manpage_lint.sh MAN_PAGE
set -eu
page=$1
. "$(dirname "$0")/../lib.sh"
need groff

for device in utf8 ascii ps; do
  out=$(groff -man -ww -z -T"$device" "$page" 2>&1) || fail "groff -T$device failed: $out"
  [ -z "$out" ] || fail "groff -T$device warns: $out"
done
need mandoc
out=$(mandoc -T lint "$page" 2>&1) || fail "mandoc -T lint: $out"
[ -z "$out" ] || fail "mandoc -T lint: $out"

# The Russian texts come out as Cyrillic on a Unicode terminal, exactly as the
# program writes them (the example dialogue is not filled, so its spaces stay).
text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
for want in 'Укажите размерность массива 3' 'миниамльное 1' 'не упорядочен' 'номер удаляемого'; do
  case $text in
    *"$want"*) ;;
    *) fail "the formatted page does not show '$want'" ;;
  esac
done
echo "PASS: $page"
