#!/usr/bin/env bash
# VKDemo.exe under Wine: it prints Textor32's interface, then the root section's start-up texts,
# message 502 with the version filled in, and ends cleanly.
#   vkdemo_program_test.sh <wine runner> <VKDemo.exe>
set -uo pipefail
out=$(timeout 50 "$1" "$2" 2>/dev/null | tr -d '\r')
status=$?
printf '%s\n' "$out"
fail() { echo "FAILED: $*"; exit 1; }
[ "$status" -eq 0 ] || fail "VKDemo.exe ended with status $status"
grep -qE '^Textor32 interface [0-9]+\.[0-9]+, .*Messages\\vkeng\.cmf$' <<<"$out" || fail "no interface line"
[ "$(grep -oE '^ *[0-9]+  ' <<<"$out" | tr -d ' ' | paste -sd, -)" = 1,500,501,502,503,504,519 ] ||
  fail "expected messages 1, 500 to 504 and 519 in order"
grep -qE '^   1  Velkora$' <<<"$out" || fail "message 1 is not the caption"
grep -q 'needs version 4\.0\.65\.0 or later' <<<"$out" || fail "message 502 lacks its version"
grep -q 'C:\\ProgramData\\Velkora\\' <<<"$out" || fail "message 503 lacks its folder"
echo "VKDemo prints the start-up texts"
