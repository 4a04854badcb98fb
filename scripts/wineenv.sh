#!/usr/bin/env bash
# Wine environment of the project: its own prefix, no add-on downloads, no debug noise.
#   wineenv.sh init      create the prefix once (headless, offline)
#   wineenv.sh server    start a persistent wineserver so each test process starts fast
#   wineenv.sh stop      stop the wineserver
# Source it (". wineenv.sh") to get the variables only.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$top/build/wineprefix}"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
# The null ALSA device gives Wine one wave-out device without a sound card.
export ALSA_CONFIG_PATH="$top/scripts/alsa-null.conf"

# The Windows build is 32-bit: Wine runs it through its 32-bit loader, a Linux i386 program.
# Some virtual machines' kernels refuse such programs ("Exec format error"). There the same
# sources are built for 64-bit Windows and tested under 64-bit Wine instead (VK_WIN_ARCH).
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  export VK_WIN_ARCH=win32 VK_WINE=wine
else
  export VK_WIN_ARCH=win64 VK_WINE=/usr/lib/wine/wine64 WINELOADER=/usr/lib/wine/wine64
fi

case "${1:-}" in
  init)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      mkdir -p "$WINEPREFIX"
      echo "setup: creating Wine prefix in $WINEPREFIX"
      DISPLAY= "$VK_WINE" wineboot --init >/dev/null 2>&1 || true
      wineserver -w || true
    fi
    # Windows are not handed to a window manager (there is none under Xvfb): without this,
    # hiding or destroying a visible window waits two seconds for the manager's answer.
    if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
      DISPLAY= "$VK_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    fi
    ;;
  server)
    wineserver -p >/dev/null 2>&1 || true
    # Start Wine's own service processes now, detached from any caller's pipes: started by the
    # first test they would inherit ctest's output pipe and keep it open after the test ends.
    "$VK_WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
    ;;
  stop)
    wineserver -k >/dev/null 2>&1 || true
    ;;
esac
