#!/usr/bin/env bash
# SimDemo.exe under Wine: it ends by itself, cleanly, having shown the clay led and hit, then the
# clay shot well behind and below missed that way, and the link closed after both.
#   simdemo_program_test.sh <wine runner> <SimDemo.exe>
set -uo pipefail
out=$(timeout 50 "$1" "$2" 2>/dev/null | tr -d '\r')
status=$?
printf '%s\n' "$out"
fail() { echo "FAILED: $*"; exit 1; }
[ "$status" -eq 0 ] || fail "SimDemo.exe ended with status $status"
[ "$(grep -oE '^  (HIT|MISS)' <<<"$out" | tr -d ' ' | paste -sd, -)" = HIT,MISS ] ||
  fail "expected one hit, then one miss"
# The second spot lies left of and below the clay's image while the clay flies to the right.
grep -qE '^  MISS by [0-9.]+ m: [0-9.]+ m behind the clay, [0-9.]+ m below it$' <<<"$out" ||
  fail "the shot behind and below the clay does not read as a miss behind and below it"
tail -n 3 <<<"$out" | grep -q '^Closing the link\.$' || fail "the link was not closed at the end"
echo "SimDemo shows a hit and a miss"
