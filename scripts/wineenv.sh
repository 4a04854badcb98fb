#!/usr/bin/env bash
# Wine environment of the project: its own prefix, no add-on downloads, no debug noise.
#   wineenv.sh init      create the prefix once (headless, offline)
#   wineenv.sh server    start a persistent wineserver so each test process starts fast
#   wineenv.sh stop      stop the wineserver
#   wineenv.sh copy      make the prefix named by VK_WINE_PREFIX, a copy of the project's
#   wineenv.sh servers   start the servers of the project's prefix and of those in VK_WINE_PREFIXES
#   wineenv.sh stop-all  stop the servers of every prefix of the work tree
# Source it (". wineenv.sh") to get the variables only.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Each work tree has its own prefix, and so its own Wine server. A test program whose Wine state
# (registry, data folder, the unit's link) would make others wait for it can run in a prefix of
# its own, named by VK_WINE_PREFIX: a copy of this one (see test.sh).
base_prefix="$top/build/wineprefix"
export WINEPREFIX="$base_prefix${VK_WINE_PREFIX:+-$VK_WINE_PREFIX}"
export WINEARCH=win64
# Wine passes a Unix variable whose name begins with VK_ to Windows programs only when it is given
# as WINEVK_<rest> (it keeps such names, the Vulkan loader's, from them): so the test programs
# learn their prefix's name, and keep their install folders apart from other prefixes' programs.
if [ -n "${VK_WINE_PREFIX:-}" ]; then export WINEVK_WINE_PREFIX=$VK_WINE_PREFIX; else unset WINEVK_WINE_PREFIX; fi
# A prefix may have an X display of its own, named by VK_DISPLAY_<prefix> (test.sh gives one to each
# prefix it makes, so that no program's windows meet another prefix's).
if [[ "${VK_WINE_PREFIX:-}" =~ ^[A-Za-z0-9_]+$ ]]; then
  own_display="VK_DISPLAY_$VK_WINE_PREFIX"
  [ -n "${!own_display:-}" ] && export DISPLAY=${!own_display}
  unset own_display
fi
# VK_WINEDEBUG asks for Wine's own traces (say "+debugstr") when a test is looked into.
export WINEDEBUG=${VK_WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
# The null ALSA device gives Wine one wave-out device without a sound card.
export ALSA_CONFIG_PATH="$top/scripts/alsa-null.conf"

# The Windows programs are 32-bit: Wine runs them through its 32-bit loader, a Linux i386 program.
# Some virtual machines' kernels refuse such programs ("Exec format error"); there Wine's 32-bit
# side runs under qemu-i386 (scripts/in-win32-env.sh runs anything that starts Wine).
if [ -z "${VK_WIN_RUN:-}" ]; then
  if /usr/lib/wine/wine --version >/dev/null 2>&1; then VK_WIN_RUN=native; else VK_WIN_RUN=qemu; fi
fi
export VK_WIN_RUN VK_WINE=wine

case "${1:-}" in
  init)
    created=
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      mkdir -p "$WINEPREFIX"
      echo "setup: creating Wine prefix in $WINEPREFIX"
      DISPLAY= "$VK_WINE" wineboot --init >/dev/null 2>&1 || true
      wineserver -w || true
      created=1
    fi
    # Windows are not handed to a window manager (there is none under Xvfb): without this,
    # hiding or destroying a visible window waits two seconds for the manager's answer.
    if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
      DISPLAY= "$VK_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    fi
    # Wine's HID bus polls for game controllers through SDL: a tenth of a core for every prefix's
    # running server, all through the Windows tests, and no program here reads a controller.
    if ! grep -q '"Enable SDL"=dword:00000000' "$WINEPREFIX/system.reg" 2>/dev/null; then
      DISPLAY= "$VK_WINE" reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v 'Enable SDL' /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
    fi
    # The registry reaches its files when the server ends; test.sh copies them for other prefixes.
    wineserver -w || true
    # The project's prefix as it was made, never run in, is kept as "fresh": the install test
    # installs the system into a copy of it (a copy costs seconds, a new prefix a minute).
    if [ -n "$created" ] && [ -z "${VK_WINE_PREFIX:-}" ]; then
      VK_WINE_PREFIX=fresh "$top/scripts/wineenv.sh" copy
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
  copy)
    if [ -n "${VK_WINE_PREFIX:-}" ] && [ ! -f "$WINEPREFIX/system.reg" ]; then
      rm -rf "$WINEPREFIX.part"
      # Wine's own programs and libraries (a gigabyte) are shared by hard links: no test writes them.
      # Everything else (registry, users, program folders) is the copy's own.
      part="$WINEPREFIX.part"
      cp -al "$base_prefix" "$part" &&
        find "$part" -type f ! -path "$part/drive_c/windows/system32/*" \
          ! -path "$part/drive_c/windows/syswow64/*" \
          -exec sh -c 'for f; do cp -p "$f" "$f.own" && mv "$f.own" "$f"; done' - {} + &&
        mv "$part" "$WINEPREFIX"
    fi
    ;;
  servers)
    for name in "" ${VK_WINE_PREFIXES:-}; do
      VK_WINE_PREFIX=$name "$top/scripts/wineenv.sh" server &
    done
    wait
    ;;
  stop-all)
    for prefix in "$base_prefix" "$base_prefix"-*; do
      [ -f "$prefix/system.reg" ] && WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    done
    ;;
esac
