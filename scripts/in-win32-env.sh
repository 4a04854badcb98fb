#!/usr/bin/env bash
# Runs a command where the project's 32-bit Windows programs run:
#   in-win32-env.sh CMD [ARG...]
#   in-win32-env.sh --usable        exit status 0 if nothing is missing for it on this machine
#
# Wine's 32-bit side is a Linux i386 program. Where the kernel runs those (VK_WIN_RUN=native) the
# command runs as it is. Where the kernel refuses them (VK_WIN_RUN=qemu), the command runs in a
# private user and mount namespace with a binfmt_misc instance of its own, in which i386 programs
# are handed to qemu-i386: everything started inside (the Wine server, wine, ctest and the tests)
# shares that one namespace, and the machine's own binfmt settings are never touched.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wineenv.sh"
entry=velkora-i386
binfmt=/proc/sys/fs/binfmt_misc

# Older emulators cannot map Wine's shared user data, and threads crash.
qemu_usable() {
  local qemu version
  qemu=$(command -v qemu-i386) || return 1
  version=$("$qemu" --version | sed -n '1s/^qemu-i386 version \([0-9]*\)\..*/\1/p')
  [ -n "$version" ] && [ "$version" -ge 10 ]
}

inside() { [ "${VK_WIN32_ENV:-}" = qemu ] && [ -e "$binfmt/$entry" ]; }

case "${1:-}" in
  --usable)
    [ "$VK_WIN_RUN" = native ] || qemu_usable
    exit
    ;;
  --inside)
    # Now in the new namespaces, as their root: mount the namespace's own binfmt_misc and register
    # i386 ELF executables and shared objects (the mask lets ET_EXEC and ET_DYN through). F opens
    # the emulator now, so it need not be visible to the programs it runs.
    uid=$2 gid=$3
    shift 3
    if ! mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null; then
      echo "$0: this kernel gives a user namespace no binfmt_misc of its own (Linux 6.7 or newer does)" >&2
      exit 1
    fi
    printf '%s' ":$entry:M::"'\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'":"'\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'":$(command -v qemu-i386):F" \
      >"$binfmt/register"
    export VK_WIN32_ENV=qemu
    # A caller who is not root becomes itself again (in a namespace nested in this one, which
    # shares its binfmt_misc): Wine keeps its server's socket in a folder that must be its user's.
    [ "$uid" = 0 ] || exec unshare --user --map-user="$uid" --map-group="$gid" -- "$@"
    exec "$@"
    ;;
  "")
    echo "usage: $0 CMD [ARG...]" >&2
    exit 2
    ;;
esac

if [ "$VK_WIN_RUN" = native ] || inside; then
  exec "$@"
fi
if ! qemu_usable; then
  echo "this machine refuses 32-bit programs, and qemu-i386 10 or newer is missing: run scripts/setup.sh as root" >&2
  exit 1
fi
exec unshare --user --map-root-user --mount --propagation private -- "$0" --inside "$(id -u)" "$(id -g)" "$@"
