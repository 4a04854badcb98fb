#!/usr/bin/env bash
# Runs a Windows program under the project's Wine prefix (used by ctest as the emulator).
. "$(dirname "${BASH_SOURCE[0]}")/wineenv.sh"
exec wine "$@"
