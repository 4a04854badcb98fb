#!/usr/bin/env bash
# Builds the optimised native tree and runs every benchmark (or those named on the command line).
# Every benchmark checks its answer: one whose work failed ends with an error, and this script then
# exits non-zero (after running the others) and names it.
#
#   scripts/bench.sh [benchmark...]   the figures, at least 0.2 s a benchmark (a name alone is a
#                                     program of build/bench/bin); with none named, the Windows
#                                     programs' benchmark under Wine as well
#   scripts/bench.sh --check          what ./test.sh runs: the tests built in this tree (the
#                                     ballistics and the rifle computation at -O3) and each native
#                                     benchmark once, with a short minimum time
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
jobs=${VK_JOBS:-$(nproc)}
cmake -S . -B build/bench -G Ninja -DVK_BENCH=ON >/dev/null
# Only what the benchmarks, the optimised tests and hub_load need, not every library of the tree.
cmake --build build/bench -j "$jobs" --target bench_programs

failed=()
min_time=0.2
if [ "$check" = 1 ]; then
  ctest --test-dir build/bench -L optimised --output-on-failure -j "$jobs" || failed+=("the optimised tree's tests")
  min_time=0.01
fi
list=()
for b in "$@"; do [[ $b == */* ]] && list+=("$b") || list+=("build/bench/bin/$b"); done
if [ $# -eq 0 ]; then mapfile -t list < <(find build/bench/bin -maxdepth 1 -type f -executable -name '*bench*' | sort); fi
for b in "${list[@]}"; do
  echo "== $b"
  "$b" --benchmark_min_time="$min_time" || failed+=("$b")
done

# The Windows programs' benchmarks (the projector's frame and animation step), under Wine on a
# display of its own, when the Windows tree is configured and no benchmark was named.
if [ "$check" = 0 ] && [ $# -eq 0 ] && [ -f build/win32/build.ninja ]; then
  cmake --build build/win32 -j "$jobs" --target projector_frame_bench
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
    scripts/wine-run.sh build/win32/bin/projector_frame_bench.exe || failed+=(projector_frame_bench.exe)
fi

if [ ${#failed[@]} -gt 0 ]; then
  printf 'bench.sh: FAILED %s\n' "${failed[@]}" >&2
  exit 1
fi
