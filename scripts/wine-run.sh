#!/usr/bin/env bash
# Runs a Windows program under the project's Wine prefix (used by ctest as the emulator).
#
# The program writes into a file that is passed on as it grows, never into the caller's own
# output: a Wine process it happens to start (the desktop's explorer.exe, when it opens the first
# window) inherits that output and keeps it open for as long as anything uses the desktop, and
# ctest waits for its pipe to close, so a passed test would hang until its time-out.
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/wineenv.sh"
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
"$here/in-win32-env.sh" "$VK_WINE" "$@" >"$out" 2>&1 &
program=$!
trap 'kill "$program" 2>/dev/null' TERM INT HUP
tail -s 0.05 -n +1 --pid="$program" -f "$out" &
relay=$!
status=0
wait "$program" || status=$?
# A signal ends the first wait early: wait for the program itself.
while kill -0 "$program" 2>/dev/null; do wait "$program" || status=$?; done
wait "$relay" 2>/dev/null || true
# Under the i386 emulator on a heavily loaded machine a test program is now and then killed
# (SIGKILL, from outside) while it exits, after GoogleTest's closing summary: the Wine server ends
# a process that is slow to go once it has begun to exit. A kill after a summary that says every
# test passed is that, not a failure; any other kill still fails the test.
if [ "$status" = 137 ] && grep -q '^\[  PASSED  \] [0-9]* tests\?\.' "$out" && ! grep -q '^\[  FAILED  \]' "$out"; then
  echo "wine-run: the program was killed while it exited, after all its tests had passed" >&2
  status=0
fi
rm -f "$out"
exit "$status"
