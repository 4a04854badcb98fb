#!/usr/bin/env bash
# Builds the scene-language fuzzers with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each for a bounded time.
#   scripts/fuzz_world.sh [seconds per fuzzer, default 180] [scene|model]
# Inputs that crash are left in build/fuzz as crash-*; keep each as a case in
# engine/world/tests/fuzz_cases and list it in fuzz_regression_test.cpp.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-180}
only=${2:-}
out=$top/build/fuzz
mkdir -p "$out"

sources=("$top"/engine/world/*.cpp "$top"/engine/scene/*.cpp "$top"/engine/world/fuzz/fuzz_harness.cpp)
includes=(-I"$top/engine/world" -I"$top/engine/scene" -I"$top/engine/include" -I"$top/engine/world/fuzz")
flags=(-std=c++17 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)

build() {
  local name=$1
  if [ ! -x "$out/$name" ] || [ -n "$(find "$top/engine/world" "$top/engine/scene" -name '*.cpp' -newer "$out/$name" -o -name '*.h' -newer "$out/$name")" ]; then
    echo "== building $name"
    clang++ "${flags[@]}" "${includes[@]}" "${sources[@]}" "$top/engine/world/fuzz/$name.cpp" -o "$out/$name" -lpthread
  fi
}

run() {
  local name=$1 corpus=$out/corpus-$2
  shift 2
  mkdir -p "$corpus"
  echo "== $name for $seconds s"
  (cd "$out" && ./"$name" "$corpus" "$@" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
     -print_final_stats=1 2>&1 | tail -25)
}

if [ -z "$only" ] || [ "$only" = scene ]; then
  build scene_fuzzer
  mkdir -p "$out/corpus-scene"
  cp "$top"/content/Scenes/*.WDF "$top"/engine/world/fuzz/seeds/*.wdf "$out/corpus-scene/" 2>/dev/null || true
  run scene_fuzzer scene -dict="$top/engine/world/fuzz/scene.dict" -max_len=4096
fi
if [ -z "$only" ] || [ "$only" = model ]; then
  build model_fuzzer
  mkdir -p "$out/corpus-model"
  cp "$top"/content/Scenes/*.MDL "$top"/engine/world/fuzz/seeds/*.mdl "$out/corpus-model/" 2>/dev/null || true
  run model_fuzzer model -max_len=16384
fi
