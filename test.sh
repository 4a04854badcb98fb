#!/usr/bin/env bash
# Sets up (if needed), builds both trees and runs every test. Exit status is non-zero on any failure.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
scripts/setup.sh
. scripts/wineenv.sh
jobs=$(nproc)

cmake -S . -B build/host -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/host -j "$jobs"
# The Windows programs are 32-bit, and that tree is always built. Where this machine cannot run
# 32-bit programs, the same sources are also built for 64-bit Windows and that tree is tested.
cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake >/dev/null
cmake --build build/win32 -j "$jobs"
if [ "$VK_WIN_ARCH" = win64 ]; then
  echo "== this machine cannot run 32-bit programs: the Windows tests run on the 64-bit build"
  cmake -S . -B build/win64 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake >/dev/null
  cmake --build build/win64 -j "$jobs"
fi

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
scripts/wineenv.sh server
cleanup() {
  scripts/wineenv.sh stop
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

status=0
echo "== native tests (sanitizers)"
ctest --test-dir build/host --output-on-failure -j "$jobs" || status=1
echo "== Windows tests (Wine, build/$VK_WIN_ARCH)"
ctest --test-dir "build/$VK_WIN_ARCH" --output-on-failure -j "$jobs" || status=1
exit $status
