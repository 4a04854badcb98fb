#!/usr/bin/env bash
# Sets up (if needed), builds the Windows programs and runs the main program under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
scripts/setup.sh
cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake >/dev/null
cmake --build build/win32 -j "$(nproc)"
# First the simulator link against the emulated unit (no hardware here): VKGraph beside the
# stand-in driver library, which lives in a folder of its own. Both run where 32-bit programs
# run (under qemu-i386 where the kernel refuses them).
exec scripts/in-win32-env.sh bash -c '
  wine build/win32/bin/simunit/SimDemo.exe || true
  exec wine build/win32/bin/VKDemo.exe "$@"' run.sh "$@"
