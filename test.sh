#!/usr/bin/env bash
# Sets up (if needed), builds both trees and runs every test. Exit status is non-zero on any failure.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
scripts/setup.sh
. scripts/wineenv.sh
jobs=$(nproc)

cmake -S . -B build/host -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake >/dev/null
cmake --build build/host -j "$jobs"
cmake --build build/win32 -j "$jobs"

# Windows tests need a display for anything that opens a window, and a persistent wineserver
# so each test process starts fast.
xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 91 120); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { disp=:$n; break; }
  done
  Xvfb "$disp" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$disp
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${disp#:}" ] && break; sleep 0.1; done
fi
win_ok=1
scripts/wineenv.sh check 2>/dev/null || win_ok=0
[ $win_ok = 1 ] && scripts/wineenv.sh server
cleanup() {
  scripts/wineenv.sh stop
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

status=0
echo "== native tests (sanitizers)"
ctest --test-dir build/host --output-on-failure -j "$jobs" || status=1
echo "== Windows tests (Wine)"
if [ $win_ok = 1 ]; then
  ctest --test-dir build/win32 --output-on-failure -j "$jobs" || status=1
else
  scripts/wineenv.sh check || true
  echo "== Windows tests not run: this machine cannot run them (see above)"
  status=1
fi
exit $status
