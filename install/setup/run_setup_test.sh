#!/usr/bin/env bash
# Installs the system silently into a folder of the Wine prefix, checks what arrived and what
# the uninstaller leaves, and removes it again.
#   run_setup_test.sh <emulator> <VelkoraSetup.exe> <content folder>
set -euo pipefail
emulator=$1 setup=$2 content=$3
prefix=${WINEPREFIX:?}
folder='C:\velkora-setup-test'
target=$prefix/drive_c/velkora-setup-test
rm -rf "$target"
"$emulator" "$setup" /S "/D=$folder"
status=0
# What VK2 checks for at its start is there, or it would refuse to start.
for f in VK2.exe Textor32.dll VKGraph.dll Trajex.dll VKMotion.exe Quillset.exe Uninstall.exe velkora.ccc \
         Messages/vkeng.cmf vksound.wav Fonts/DejaVuSans.ttf Fonts/LICENSE.txt Layouts4/trap-starter.wdf \
         Layouts4/testplate.wdf VKManual/ENG/guide.html shot.wav sound/rifleshot.wav Karn.BMP \
         Coaching/bh.dcs arcade.men; do
  [ -f "$target/$f" ] || { echo "setup test: $f was not installed" >&2; status=1; }
done
# The content arrives whole (the sounds with their voice set), less the repository's own files.
for d in Scenes sound; do
  diff -r -x .gitattributes "$content/$d" "$target/$d" >/dev/null || { echo "setup test: $d differs" >&2; status=1; }
done
if find "$target" -name '.git*' | grep -q .; then
  echo "setup test: the repository's own files were installed" >&2; status=1
fi
# Nothing of the tests or the stand-ins.
if find "$target" \( -iname '*_tests.exe' -o -iname 'zebnsis_*' -o -iname 'FTD2xx.dll' -o -iname '*standin*' \
     -o -iname 'simunit' -o -iname 'SimDemo.exe' \) | grep -q .; then
  echo "setup test: test files were installed" >&2; status=1
fi
# A file of the user's own stays after the uninstaller has run.
echo mine >"$target/my-notes.txt"
"$emulator" "$target/Uninstall.exe" /S "_?=$folder"
[ ! -e "$target/VKGraph.dll" ] && [ ! -e "$target/Scenes" ] || { echo "setup test: the uninstaller left the system's files" >&2; status=1; }
[ -f "$target/my-notes.txt" ] || { echo "setup test: the uninstaller removed the user's file" >&2; status=1; }
rm -rf "$target"
exit $status
