#!/usr/bin/env bash
# Runs a Windows program under the project's Wine prefix (used by ctest as the emulator).
#
# The program writes into a file that is passed on as it grows, never into the caller's own
# output: a Wine process it happens to start (the desktop's explorer.exe, when it opens the first
# window) inherits that output and keeps it open for as long as anything uses the desktop, and
# ctest waits for its pipe to close, so a passed test would hang until its time-out.
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/wineenv.sh"

# Where the kernel refuses 32-bit programs, qemu-i386 runs Wine's 32-bit side, and now and then
# (in about one full test run in five on a loaded machine, each time another program) it stops a
# program with an illegal instruction, in Wine's own ntdll or elsewhere, after which Wine's debugger
# cannot attach and the program hangs until its time-out. The program is then ended
# and run once more, the first run's report staying in the output: a fault of the program's own
# comes again and still fails the test.
emulator_fault='Unhandled illegal instruction at address'

out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
program=
trap '[ -n "$program" ] && kill -- -"$program" 2>/dev/null; rm -f "$out"' EXIT
trap 'exit 143' TERM INT HUP

run_once() {
  : >"$out"
  # A process group of its own, so that the program and whatever Wine started for it can be
  # ended together.
  setsid "$here/in-win32-env.sh" "$VK_WINE" "$@" >"$out" 2>&1 &
  program=$!
  tail -s 0.05 -n +1 --pid="$program" -f "$out" &
  local relay=$! watcher=
  # Winedbg cannot attach under the emulator: after the fault's report the program has a moment to
  # end by itself, then it is ended. The watcher waits on the output as it grows (a loop asking
  # every fifth of a second cost a quarter of a core for each running program: forks are dear here).
  if [ "$VK_WIN_RUN" = qemu ]; then
    (tail -s 1 -n +1 --pid="$program" -f "$out" | grep -q -F "$emulator_fault" &&
      sleep 10 && kill -- -"$program") >/dev/null 2>&1 &
    watcher=$!
  fi
  status=0
  wait "$program" || status=$?
  program=
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
  wait "$relay" 2>/dev/null || true
  emulator_faulted=false
  if [ "$VK_WIN_RUN" = qemu ] && grep -q -F "$emulator_fault" "$out"; then emulator_faulted=true; fi
}

run_once "$@"
if $emulator_faulted; then
  echo "wine-run: qemu-i386 stopped the program with an illegal instruction (above); running it once more" >&2
  run_once "$@"
fi
# Under the i386 emulator on a heavily loaded machine a test program is now and then killed
# (SIGKILL, from outside) while it exits, after GoogleTest's closing summary: the Wine server ends
# a process that is slow to go once it has begun to exit. A kill after a summary that says every
# test passed is that, not a failure; any other kill still fails the test.
if [ "$status" = 137 ] && grep -q '^\[  PASSED  \] [0-9]* tests\?\.' "$out" && ! grep -q '^\[  FAILED  \]' "$out"; then
  echo "wine-run: the program was killed while it exited, after all its tests had passed" >&2
  status=0
fi
exit "$status"
