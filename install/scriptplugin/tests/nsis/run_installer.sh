#!/usr/bin/env bash
# Runs a test installer silently and compares the results it wrote beside itself with the
# expected ones (line ends aside).
#   run_installer.sh <emulator> <installer.exe> <results file> <expected file>
set -euo pipefail
emulator=$1 installer=$2 results=$3 expected=$4
rm -f "$results"
"$emulator" "$installer" /S
[ -f "$results" ] || { echo "run_installer: $installer wrote no $results" >&2; exit 1; }
diff -u "$expected" <(tr -d '\r' <"$results")
