#!/usr/bin/env bash
# Sets up (if needed), builds both trees and runs every test. Exit status is non-zero on any failure.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
scripts/setup.sh
. scripts/wineenv.sh
# VK_JOBS limits the parallelism when several runs share one machine.
jobs=${VK_JOBS:-$(nproc)}
export VK_JOBS=$jobs

cmake -S . -B build/host -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/host -j "$jobs"
cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake >/dev/null
cmake --build build/win32 -j "$jobs"

# Windows tests need a display for anything that opens a window. Xvfb picks a free display itself
# and says which, so test runs started side by side never race for one.
xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
  xdir=$(mktemp -d)
  mkfifo "$xdir/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$xdir/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r display <"$xdir/display" || true
  rm -rf "$xdir"
  [ -n "$display" ] || { echo "test.sh: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$display"
fi
cleanup() {
  scripts/wineenv.sh stop
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

status=0
echo "== native tests (sanitizers)"
# LeakSanitizer runs with AddressSanitizer: a leak fails the run, whatever options the caller set.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
ctest --test-dir build/host --output-on-failure -j "$jobs" || status=1
echo "== ThreadSanitizer (scripts/tsan.sh)"
scripts/tsan.sh || status=1
echo "== Windows tests (Wine, build/win32$([ "$VK_WIN_RUN" = qemu ] && echo ', 32-bit side under qemu-i386'))"
# One Wine server, kept for the whole run, so each test process starts fast.
scripts/in-win32-env.sh bash -c 'scripts/wineenv.sh server && exec "$@"' - \
  ctest --test-dir build/win32 --output-on-failure -j "$jobs" || status=1
echo "== fuzzers (build/fuzz)"
scripts/fuzz.sh --from-seeds "${VK_FUZZ_SECONDS:-10}" || status=1
echo "== style (clang-format, clang-tidy)"
scripts/check-style.sh build/host || status=1
exit $status
