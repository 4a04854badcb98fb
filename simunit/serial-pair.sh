#!/usr/bin/env bash
# Joins two COM ports of the project's Wine prefix with a pseudo-terminal pair and runs a command:
# the engine opens the first as the CP210x bridge's port, the emulated unit answers on the second.
#   serial-pair.sh <engine port number> <unit port number> command [arguments...]
# The command sees the ports as SIMUNIT_SERIAL_PAIR=COM<a>,COM<b>.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/wineenv.sh"
a=$1 b=$2
shift 2
dir=$(mktemp -d)
socat "pty,raw,echo=0,link=$dir/engine" "pty,raw,echo=0,link=$dir/unit" &
relay=$!
cleanup() {
  kill "$relay" 2>/dev/null || true
  rm -f "$WINEPREFIX/dosdevices/com$a" "$WINEPREFIX/dosdevices/com$b"
  rm -rf "$dir"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -e "$dir/engine" ] && [ -e "$dir/unit" ] && break
  sleep 0.05
done
mkdir -p "$WINEPREFIX/dosdevices"
ln -sfn "$dir/engine" "$WINEPREFIX/dosdevices/com$a"
ln -sfn "$dir/unit" "$WINEPREFIX/dosdevices/com$b"
SIMUNIT_SERIAL_PAIR="COM$a,COM$b" "$@"
