#!/usr/bin/env bash
# Sets up (if needed), builds the Windows programs and runs the main program under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
scripts/setup.sh
. scripts/wineenv.sh
cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake >/dev/null
cmake --build build/win32 -j "$(nproc)"
if [ "$VK_WIN_ARCH" = win64 ]; then
  # This machine cannot run 32-bit programs: run the 64-bit build of the same sources.
  cmake -S . -B build/win64 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake >/dev/null
  cmake --build build/win64 -j "$(nproc)"
fi
# The simulator link against the emulated unit (no hardware here): VKGraph beside the stand-in
# driver library, which lives in a folder of its own.
"$VK_WINE" "build/$VK_WIN_ARCH/bin/simunit/SimDemo.exe" || true
exec "$VK_WINE" "build/$VK_WIN_ARCH/bin/VKDemo.exe" "$@"
