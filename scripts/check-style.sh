#!/usr/bin/env bash
# Checks the house style: clang-format (dry run) over every tracked C and C++ file, and clang-tidy
# (the checks in .clang-tidy) over the portable sources of the native tree's compilation database.
# Prints each difference or finding with its file and line, and fails if there is any.
#
#   scripts/check-style.sh [native build dir]     (default build/host, built beforehand)
#
# clang-tidy's results are kept per source under build/style-cache, keyed by the contents of the
# source and every header it includes, its compile command, .clang-tidy and the tool's version, so
# only what changed is checked again.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${1:-build/host}
jobs=$(nproc)
format=clang-format-14
tidy=clang-tidy-22

for tool in "$format" "$tidy"; do
  command -v "$tool" >/dev/null || { echo "check-style: $tool is missing (scripts/setup.sh installs it)" >&2; exit 2; }
done
[ -f "$build/compile_commands.json" ] || { echo "check-style: no $build/compile_commands.json; build $build first" >&2; exit 2; }

status=0
# clang-format names the file, line and column of each difference.
format_out=$(git ls-files -z '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp' '*.inl' |
  xargs -0 -r -P "$jobs" -n 20 "$format" --dry-run --Werror 2>&1) || status=1
if [ -n "$format_out" ]; then
  printf '%s\n' "$format_out"
  echo "check-style: formatting differs from .clang-format (run $format -i on the files above)" >&2
  status=1
fi

python3 scripts/style_tidy.py --top "$top" --build "$build" --jobs "$jobs" --tidy "$tidy" \
  --cache "$top/build/style-cache" || status=1
[ $status -eq 0 ] && echo "check-style: formatting and clang-tidy clean"
exit $status
