#!/usr/bin/env bash
# Builds the fuzz targets and runs them for a bounded time each, several at once. They are built in
# the native sanitizer tree build/host (clang, libFuzzer, address and undefined-behaviour
# sanitizers), which ./test.sh builds anyway; VK_FUZZ_TREE=build/fuzz names a tree of their own,
# optimised for long runs (configured with VK_FUZZ=ON), that may go on while build/host is rebuilt.
#
#   scripts/fuzz.sh [-j jobs] [--from-seeds] [seconds per target, default 60] [target...]
#   scripts/fuzz.sh --list
#
# Each target starts from its seeds and its kept inputs and grows its corpus in
# <tree>/corpus/<target>, from run to run. With --from-seeds (the short runs of ./test.sh) it
# starts from its seeds and kept inputs alone, so that its time goes to new inputs instead of
# replaying a corpus grown by earlier runs. Whatever a target finds (a crash, a sanitizer report, a failed check,
# a leak, an input that runs too long or takes too much memory) is copied into the target's
# fuzz/regressions/<target>/ folder in the tree, where the native tests replay it until it is
# mended: commit it with the mend. The exit status is non-zero when anything was found.
# Logs are in <tree>/logs/<target>.log.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
out=${VK_FUZZ_TREE:-build/host}

jobs=${VK_JOBS:-$(nproc)}
list_only=
from_seeds=
while [ $# -gt 0 ]; do
  case $1 in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    --list) list_only=1; shift ;;
    --from-seeds) from_seeds=1; shift ;;
    *) break ;;
  esac
done
seconds=60
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi
wanted=("$@")

if [ "$out" = build/host ]; then
  cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
else
  CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVK_FUZZ=ON >/dev/null
fi
if [ ! -f "$out/fuzz-targets.txt" ]; then
  echo "fuzz: $out builds no fuzz targets (they need clang and the address sanitizer)" >&2
  exit 2
fi
declare -A seeds kept dict maxlen
names=()
while IFS='|' read -r name seed_list kept_dir dict_file max_len; do
  [ -n "$name" ] || continue
  names+=("$name")
  seeds[$name]=$seed_list
  kept[$name]=$kept_dir
  dict[$name]=$dict_file
  maxlen[$name]=$max_len
done <"$out/fuzz-targets.txt"
if [ -n "$list_only" ]; then
  printf '%s\n' "${names[@]}"
  exit 0
fi
if [ ${#wanted[@]} -eq 0 ]; then wanted=("${names[@]}"); fi
build_targets=()
for name in "${wanted[@]}"; do
  [ -n "${seeds[$name]+x}" ] || { echo "fuzz: no target $name (scripts/fuzz.sh --list)" >&2; exit 2; }
  build_targets+=("fuzz_$name")
done
cmake --build "$out" -j "$jobs" --target "${build_targets[@]}"

# A small quarantine and no fill of new blocks: many fuzzers at once otherwise spend their time on
# fresh pages of memory (use after free is still found within the last 16 MB freed).
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:max_malloc_fill_size=0}

# One target: its run, then its findings kept in the tree. Prints one summary line.
run_one() {
  local name=$1 corpus=$out/corpus/$1 findings=$out/findings/$1 log=$out/logs/$1.log
  if [ -n "$from_seeds" ]; then
    corpus=$out/short-corpus/$1
    rm -rf "$corpus"
  fi
  mkdir -p "$corpus" "$findings" "$out/logs"
  rm -f "$findings"/* "$out/logs/$name.failed"
  local args=() seed
  IFS=: read -ra seed_paths <<<"${seeds[$name]}"
  for seed in "${seed_paths[@]}"; do
    # Single seed files join the working corpus; seed folders are read where they are.
    if [ -d "$seed" ]; then args+=("$seed"); elif [ -f "$seed" ]; then cp -n "$seed" "$corpus/"; fi
  done
  [ -d "${kept[$name]}" ] && args+=("${kept[$name]}")
  [ -n "${dict[$name]}" ] && args+=("-dict=${dict[$name]}")
  [ -n "${maxlen[$name]}" ] && args+=("-max_len=${maxlen[$name]}")
  local status=0
  "$out/bin/fuzz_$name" "$corpus" "${args[@]}" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1 || status=$?
  local runs cov ft found=0 f
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$( (grep -o 'cov: [0-9]*' "$log" || true) | tail -1 | cut -d' ' -f2)
  ft=$( (grep -o 'ft: [0-9]*' "$log" || true) | tail -1 | cut -d' ' -f2)
  for f in "$findings"/*; do
    [ -f "$f" ] || continue
    found=$((found + 1))
    mkdir -p "${kept[$name]}"
    cp "$f" "${kept[$name]}/"
    echo "fuzz: $name found $(basename "$f"), kept as ${kept[$name]#"$top"/}/$(basename "$f")" >&2
  done
  if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then found=1; fi
  printf '%-16s %10s runs  cov %6s  ft %7s  corpus %6s  findings %s%s\n' "$name" "${runs:-?}" "${cov:-?}" \
    "${ft:-?}" "$(find "$corpus" -type f | wc -l)" "$found" "$([ "$found" -eq 0 ] || echo "  (see $log)")"
  [ "$found" -eq 0 ] || touch "$out/logs/$name.failed"
}

echo "== fuzzing ${#wanted[@]} targets for $seconds s each, $jobs at a time"
for name in "${wanted[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$name" &
done
wait
failed=0
for name in "${wanted[@]}"; do [ ! -e "$out/logs/$name.failed" ] || failed=1; done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: findings (or a failed run) above; mend the code and commit the kept inputs" >&2
  exit 1
fi
