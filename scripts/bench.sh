#!/usr/bin/env bash
# Builds the optimised native tree and runs every benchmark (or those named on the command line).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake -S . -B build/bench -G Ninja -DVK_BENCH=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
if [ $# -gt 0 ]; then list=("$@"); else mapfile -t list < <(find build/bench/bin -maxdepth 1 -type f -executable -name '*bench*' | sort); fi
for b in "${list[@]}"; do
  echo "== $b"; "$b" --benchmark_min_time=0.2
done

# The Windows programs' benchmarks (the projector's frame and animation step), under Wine on a
# display of its own, when the Windows tree is configured and no benchmark was named.
if [ $# -eq 0 ] && [ -f build/win32/build.ninja ]; then
  cmake --build build/win32 -j "$(nproc)" --target projector_frame_bench
  if [ -z "${DISPLAY:-}" ]; then
    xdir=$(mktemp -d)
    mkfifo "$xdir/display"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$xdir/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
    read -r display <"$xdir/display" || true
    rm -rf "$xdir"
    export DISPLAY=":$display"
  fi
  echo "== build/win32/bin/projector_frame_bench.exe (Wine)"
  scripts/in-win32-env.sh bash -c 'scripts/wineenv.sh server && exec "$@"' - \
    scripts/wine-run.sh build/win32/bin/projector_frame_bench.exe
fi
