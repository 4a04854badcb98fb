#!/usr/bin/env bash
# Checks the house style: clang-format (dry run) over every tracked C and C++ file, clang-tidy
# (the checks in .clang-tidy) over the portable sources of the native tree's compilation database,
# tests aside, the front-end's layers (scripts/check_layers.py: no include from a higher layer), its
# ports (scripts/check_empty_bodies.py: no default body in a port), the main frame's parts
# (scripts/check_public_members.py: no public data member) and the sounds it plays by name
# (scripts/check_sound_names.py: each from the one table the install test checks).
# Prints each difference or finding with its file and line, and fails if there is any.
#
#   scripts/check-style.sh [native build dir]     (default build/host, built beforehand)
#
# Results are kept per file (clang-tidy's per batch of sources the build compiles as one unit),
# keyed by the contents (for clang-tidy also those of every header included, and the compile
# command), the configuration and the tool's version, so only what changed is checked again. The
# keys hold no paths of the tree, so every clone on the machine shares them: $VK_STYLE_CACHE, else
# ~/.cache/velkora/style (build/style-cache where that cannot be made).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${1:-build/host}
format=clang-format-14
tidy=clang-tidy-22

for tool in "$format" "$tidy" ninja git python3; do
  command -v "$tool" >/dev/null || { echo "check-style: $tool is missing (scripts/setup.sh installs it)" >&2; exit 2; }
done
[ -f "$build/compile_commands.json" ] || { echo "check-style: no $build/compile_commands.json; build $build first" >&2; exit 2; }

cache=${VK_STYLE_CACHE:-${XDG_CACHE_HOME:-${HOME:-/nonexistent}/.cache}/velkora/style}
mkdir -p "$cache" 2>/dev/null && [ -w "$cache" ] || { cache=$top/build/style-cache; mkdir -p "$cache"; }

layers=0
python3 scripts/check_layers.py --top "$top" || layers=1
python3 scripts/check_empty_bodies.py --top "$top" || layers=1
python3 scripts/check_public_members.py --top "$top" || layers=1
python3 scripts/check_sound_names.py --top "$top" || layers=1
if python3 scripts/style_check.py --top "$top" --build "$build" --jobs "${VK_JOBS:-$(nproc)}" --format "$format" --tidy "$tidy" \
  --cache "$cache" && [ "$layers" = 0 ]; then
  echo "check-style: formatting, layers, ports, the frame's private state, sound names and clang-tidy clean"
else
  exit 1
fi
