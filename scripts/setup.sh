#!/usr/bin/env bash
# Installs the build and test tools (Debian, as root) and prepares the project's own Wine prefix.
# Idempotent: a second run only checks and returns.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
pkgs=(cmake ninja-build g++ mingw-w64 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
      g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
      wine wine32 wine64 xvfb xauth googletest libgtest-dev libgmock-dev libbenchmark-dev
      libz-mingw-w64-dev python3 socat imagemagick openssl
      libgl1-mesa-dri:i386 libglx-mesa0:i386 libgnutls30:i386 libxrender1:i386 fonts-wine)
for p in "${pkgs[@]}"; do have_pkg "$p" || need+=("$p"); done

if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages (${need[*]}); run this script as root" >&2
    exit 1
  fi
  echo "setup: installing ${need[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=900 update -q
  apt-get -o DPkg::Lock::Timeout=900 install -y -q "${need[@]}"
fi

# The Wine prefix lives under the build folder, never in the user's home.
"$top/scripts/wineenv.sh" init
