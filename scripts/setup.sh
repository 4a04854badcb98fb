#!/usr/bin/env bash
# Installs the build and test tools (Debian, as root) and prepares the project's own Wine prefix.
# Idempotent: a second run only checks and returns.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

need=()
# dpkg does not sync each unpacked file to the disk before putting it in place: on a virtual
# machine's disk that wait was a tenth of an install's time. A machine that stops during the
# install has its packages installed again.
apt_install() { apt-get -o DPkg::Lock::Timeout=900 -o Dpkg::Options::=--force-unsafe-io install -y -q "$@"; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
# The MinGW compilers by name (posix threads; the 64-bit one builds two small helper programs of
# the installers): the mingw-w64 package would bring both thread models of both.
pkgs=(cmake ninja-build g++ g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
      g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
      wine wine32 wine64 xvfb xauth googletest libgtest-dev libgmock-dev libbenchmark-dev
      libz-mingw-w64-dev mingw-w64-tools python3 socat imagemagick openssl clang lld libclang-rt-dev llvm
      clang-format-14 clang-tidy-22
      libgl1-mesa-dri:i386 libglx-mesa0:i386 libgnutls30:i386 libxrender1:i386 fonts-wine
      libasound2 libasound2:i386
      node-ws nsis ccache
      zlib1g-dev qpdf poppler-utils python3-fonttools fonts-dejavu-core fonts-urw-base35 ghostscript
      tigervnc-standalone-server)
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
  apt_install "${need[@]}"
fi

# Wine's 32-bit side is a Linux i386 program, and some virtual machines' kernels refuse those.
# There it runs under qemu-i386 (scripts/in-win32-env.sh), which must be newer than this
# release's own 7.2 (that one cannot map Wine's shared user data, and threads crash): the one
# package qemu-user comes from the release's backports suite, pinned so that nothing else does.
. "$top/scripts/wineenv.sh"
if [ "$VK_WIN_RUN" = qemu ] && ! "$top/scripts/in-win32-env.sh" --usable; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: this machine runs 32-bit programs only under qemu-user 10 or newer; run this script as root" >&2
    exit 1
  fi
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mirror=$(apt-get indextargets --format '$(REPO_URI)' "Release: $codename" 'Target-Of: deb' | head -n 1)
  if [ -z "$mirror" ]; then
    echo "setup: no package source for $codename to take its backports suite from" >&2
    exit 1
  fi
  echo "setup: this machine refuses 32-bit programs; installing qemu-user from $codename-backports"
  cat >/etc/apt/sources.list.d/velkora-backports.sources <<SOURCES
Types: deb
URIs: $mirror
Suites: $codename-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  cat >/etc/apt/preferences.d/velkora-backports <<PINS
Package: qemu-user
Pin: release n=$codename-backports
Pin-Priority: 500

Package: *
Pin: release n=$codename-backports
Pin-Priority: -1
PINS
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=900 update -q
  apt_install "qemu-user/$codename-backports"
  "$top/scripts/in-win32-env.sh" /usr/lib/wine/wine --version >/dev/null
fi

# The Wine prefix lives under the build folder, never in the user's home.
"$top/scripts/in-win32-env.sh" "$top/scripts/wineenv.sh" init
