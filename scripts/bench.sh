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
