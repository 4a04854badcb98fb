#!/usr/bin/env bash
# Sets up (if needed), builds the trees and runs every test. Exit status is non-zero on any failure.
# At its end it prints one line per phase with its wall time, so a slow phase is seen at once.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
# VK_JOBS limits the parallelism when several runs share one machine.
jobs=${VK_JOBS:-$(nproc)}
export VK_JOBS=$jobs

phases=()
status=0
started=$SECONDS
# phase NAME MINUTES CMD...: runs CMD, keeps its wall time for the summary; returns CMD's status.
# A phase still running after MINUTES (or when the whole run reaches its own limit, $VK_RUN_MINUTES,
# 85 by default: CI stops a run at 90) is stopped with all it started and fails the run, saying so:
# a hang then ends the run with its phase named, not with CI's time-out.
run_minutes=${VK_RUN_MINUTES:-85}
phase_pid=
phase() {
  local name=$1 limit=$(($2 * 60)) t0=$SECONDS rc=0 flag
  shift 2
  local left=$((run_minutes * 60 - (SECONDS - started)))
  [ "$left" -lt "$limit" ] && limit=$left
  [ "$limit" -lt 1 ] && limit=1
  flag=$(mktemp)
  # The phase runs in a process group of its own, so that everything it started can be stopped.
  set -m
  "$@" </dev/null &
  phase_pid=$!
  set +m
  (
    for ((waited = 0; waited < limit; waited += 2)); do
      sleep 2
      kill -0 "$phase_pid" 2>/dev/null || exit 0
    done
    echo timeout >"$flag"
    echo "test.sh: phase \"$name\" still running after $((limit / 60)):$(printf %02d $((limit % 60))); stopping it" >&2
    kill -TERM -- "-$phase_pid" 2>/dev/null
    sleep 20
    kill -KILL -- "-$phase_pid" 2>/dev/null
  ) &
  local dog=$!
  wait "$phase_pid" || rc=$?
  kill "$dog" 2>/dev/null
  wait "$dog" 2>/dev/null || true
  phase_pid=
  local result=ok
  [ $rc -eq 0 ] || result=FAILED
  if [ -s "$flag" ]; then result="STOPPED after its limit"; [ $rc -eq 0 ] && rc=1; fi
  rm -f "$flag"
  local t=$((SECONDS - t0))
  phases+=("$(printf '  %-22s %3d:%02d  %s' "$name" $((t / 60)) $((t % 60)) "$result")")
  return $rc
}
summary() {
  local t=$((SECONDS - started))
  local cache=absent
  if command -v ccache >/dev/null; then
    case "${VK_CCACHE:-ON}" in OFF | off | 0 | NO | no | FALSE | false) cache=off ;; *) cache=on ;; esac
  fi
  echo "== phases ($jobs jobs; ccache $cache)"
  printf '%s\n' "${phases[@]}"
  printf '  %-22s %3d:%02d\n' "whole run" $((t / 60)) $((t % 60))
}

xvfb_pids=()
cleanup() {
  [ -n "$phase_pid" ] && kill -TERM -- "-$phase_pid" 2>/dev/null
  [ -n "${WINEPREFIX:-}" ] && scripts/wineenv.sh stop-all
  [ ${#xvfb_pids[@]} -gt 0 ] && kill "${xvfb_pids[@]}" 2>/dev/null || true
  summary
}
trap cleanup EXIT
trap 'exit 130' INT TERM

phase "set-up" 25 scripts/setup.sh
. scripts/wineenv.sh
# With two cores or more, the longest Windows test programs that would wait on the others' Wine
# state (registry, data folder, the unit's link) run in prefixes of their own, copied from the
# project's while the trees build: otherwise they run one after another and that chain sets the
# phase's time (on two cores too: the programs locked on the project's prefix are over half of it).
# Each prefix has an X display of its own (VK_DISPLAY_<name>, scripts/wineenv.sh): programs whose
# windows are pictured, read by pixel, focused or typed into never meet another prefix's windows.
# The emulated unit's link programs stay on the project's prefix, as do half of VK2's own programs;
# the other half runs in the prefix vk2 (on two cores the project's prefix alone held nine tenths
# of the phase's time in one chain).
export VK_WINE_PREFIXES=
[ "$jobs" -ge 2 ] && VK_WINE_PREFIXES="app tools vk2"
(for name in $VK_WINE_PREFIXES; do VK_WINE_PREFIX=$name scripts/wineenv.sh copy || exit 1; done) &
prefix_copies=$!

# The trees: the native one (clang where installed, address and undefined-behaviour sanitizers, and
# the fuzz targets), the Windows one, and the optimised native one of scripts/bench.sh (built by
# its phase below).
# Line tables are enough for the sanitizers' reports, and a third of full debugging information's size.
host_debug_info=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
configure() {
  cmake -S . -B build/host -G Ninja -DCMAKE_BUILD_TYPE=Debug "${host_debug_info[@]}" >/dev/null &&
    cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake "-DVK_WINE_PREFIXES=${VK_WINE_PREFIXES// /;}" >/dev/null &&
    cmake -S . -B build/bench -G Ninja -DVK_BENCH=ON >/dev/null
}
phase "configure" 10 configure
phase "build host" 30 cmake --build build/host -j "$jobs"
phase "build win32" 45 cmake --build build/win32 -j "$jobs"
phase "build tsan" 15 scripts/tsan.sh --build-only

# Windows tests need a display for anything that opens a window. Xvfb picks a free display itself
# and says which, so test runs started side by side never race for one.
# start_xvfb VAR: starts an Xvfb and exports VAR as its display.
start_xvfb() {
  local xdir display=
  xdir=$(mktemp -d)
  mkfifo "$xdir/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$xdir/display" >/dev/null 2>&1 &
  xvfb_pids+=($!)
  read -r display <"$xdir/display" || true
  rm -rf "$xdir"
  [ -n "$display" ] || { echo "test.sh: Xvfb did not start" >&2; exit 1; }
  export "$1=:$display"
}
if [ -z "${DISPLAY:-}" ]; then start_xvfb DISPLAY; fi
for name in $VK_WINE_PREFIXES; do start_xvfb "VK_DISPLAY_$name"; done

echo "== native tests (sanitizers)"
# LeakSanitizer runs with AddressSanitizer: a leak fails the run, whatever options the caller set.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
phase "native tests" 15 ctest --test-dir build/host --output-on-failure -j "$jobs" || status=1
echo "== ThreadSanitizer (scripts/tsan.sh)"
phase "tsan tests" 10 scripts/tsan.sh --no-build || status=1
# The optimised tree: the ballistics and rifle tests at -O3 (an answer that changes with the
# optimiser fails here) and each benchmark once, which fails when its work failed.
echo "== optimised tree (scripts/bench.sh --check)"
phase "optimised tree" 20 scripts/bench.sh --check || status=1
echo "== Windows tests (Wine, build/win32$([ "$VK_WIN_RUN" = qemu ] && echo ', 32-bit side under qemu-i386'))"
wait "$prefix_copies" || { echo "test.sh: the test programs' own Wine prefixes could not be copied" >&2; status=1; }
# One Wine server a prefix, kept for the whole run, so each test process starts fast. At most four
# programs at once: with more on one X display, one program's windows came over another's
# screen-pixel checks, and the project's prefix's programs still share one display. Where Wine runs
# natively the programs mostly wait (on VK2's timers, the unit's answers): at two jobs on two cores
# the cores were busy 40% of the phase, and four jobs took it from 7:53 to 5:25. Under the emulator
# they keep the processor busy, and four jobs on two cores made VK2 programs miss their waits.
win_jobs=$jobs
[ "$VK_WIN_RUN" = native ] && win_jobs=$((jobs * 2))
[ "$win_jobs" -gt 4 ] && win_jobs=4
phase "Windows tests" 50 scripts/in-win32-env.sh bash -c 'scripts/wineenv.sh servers && exec "$@"' - \
  ctest --test-dir build/win32 --output-on-failure -j "$win_jobs" || status=1
echo "== fuzzers (build/host)"
phase "fuzzers" 15 scripts/fuzz.sh --from-seeds "${VK_FUZZ_SECONDS:-10}" || status=1
echo "== style (clang-format, clang-tidy)"
phase "style" 20 scripts/check-style.sh build/host || status=1
exit $status
