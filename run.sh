#!/usr/bin/env bash
# Sets up (if needed), builds the Windows programs and opens VK2 under Wine on the emulated unit.
#
# VK2 starts from the install folder build/win32/vk2/ (the stand-in driver library beside it
# plays the unit). The prefix's data folder is seeded with a room ("velkora.ini") and one shooter
# with a shotgun ("velkora.usg") where it lacks them. The seeded settings turn the engine's
# software-only rendering off: Wine's generic pixel formats are single-buffered bitmap formats, so
# the engine finds no software format for a window there; its other formats are Mesa's, which
# under Xvfb render in software anyway. Without a display the run is unattended:
# Xvfb stands in, VK2's status and the unit's state are read over loopback, the scripted shooter
# shoots the demonstration layout and saves screenshots with the 3D views in them (before the
# first target, build/win32/vk2-start.png; the pair's second shot, vk2-after-pair.png; the end of
# the session, vk2-end.png), and VK2 is ended with its exit command. With a display the shooter
# shoots the layout once VK2 is open, and VK2 stays open until it is closed.
# Either way the run fails (ends non-zero) when the shooter saw something wrong, when VK2 did not
# end normally (status 1, the frame's end: not a crash, nor ended from outside, nor still running
# three minutes after its exit command), when its output holds an X error, or when it showed a
# box: unattended any box at all (nobody was there to answer it), with a display one shown before
# the shooter was done (later ones are the person's and only listed). VK2's output is kept in
# build/win32/vk2-run.log, its boxes in build/win32/vk2/run-boxes.log.
# VK2_RUN_CHECK tries the run's own checks on a run that must fail, once the shooter is done: "crash"
# makes a thread of VK2 fault (vk2_shooter.exe --fault), "kill" ends VK2 from outside, each in
# place of its exit command; "box" asks VK2 for the rifle target before its exit command, which
# it refuses with a box (the seeded shooter has no rifle).
#   ./run.sh
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
scripts/setup.sh
cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake >/dev/null
cmake --build build/win32 -j "$(nproc)"
echo "The install medium (vk4inst.exe, q7inst.dll, VelkoraSetup.exe and their files): build/win32/bin/install/"
. scripts/wineenv.sh
scripts/wineenv.sh init
# The engine's mark of a frame that never ended (a run ended while it drew) would have VK2 ask at
# its start whether to give up the graphics hardware, which under Wine leaves it nothing to draw
# with (as the software-only setting below would): the mark goes.
scripts/in-win32-env.sh wine reg add 'HKCU\Software\Velkora Corporation\VKGraph' /v SoftwareRender /t REG_DWORD \
  /d 0 /f >/dev/null 2>&1 || true

install=$top/build/win32/vk2
data=$WINEPREFIX/drive_c/ProgramData/Velkora
mkdir -p "$data"
for f in velkora.ini velkora.usg; do
  [ -e "$data/$f" ] || cp "scripts/run-data/$f" "$data/$f"
done
# Settings a test run may have left in the prefix: a window place beyond this screen's edge (the
# Wine tests place their windows there) goes back to the top left corner, software-only rendering
# stays off, and the projector's window stays closed (once open, the status bar shows its frame
# rate where the shooter reads that the session ended). Unattended, the stand window stays hidden,
# so that it covers no part of the main view in the screenshots, and the projector's first-time
# page is not shown: nobody is there to answer it.
unattended=()
[ -z "${DISPLAY:-}" ] && unattended=(FrontViewVisible=0 ProjectionSetup=1)
python3 - "$data/velkora.ini" "${unattended[@]}" <<'PYEOF'
import re, sys
path = sys.argv[1]
text = open(path, "rb").read()
def back(m):
    return m.group(1) + b"=0" if int(m.group(2)) >= 1024 else m.group(0)
fixed = re.sub(rb"(?m)^(WindowLeft|WindowTop)=(-?\d+)", back, text)
if re.search(rb"(?m)^SoftwareRendering=", fixed):
    fixed = re.sub(rb"(?m)^SoftwareRendering=[^\r\n]*", b"SoftwareRendering=0", fixed)
else:
    fixed += (b"" if fixed.endswith(b"\n") else b"\r\n") + b"SoftwareRendering=0\r\n"
# The scripted shooter shoots the demonstration layout: VK2 opens it.
pairs = [(b"WDFName", b"demonstration.wdf"), (b"Target", b"1"), (b"ProjViewState", b"0")]
pairs += [tuple(a.encode().split(b"=", 1)) for a in sys.argv[2:]]
for key, value in pairs:
    if re.search(rb"(?m)^" + key + rb"=", fixed):
        fixed = re.sub(rb"(?m)^" + key + rb"=[^\r\n]*", key + b"=" + value, fixed)
    else:
        fixed += (b"" if fixed.endswith(b"\n") else b"\r\n") + key + b"=" + value + b"\r\n"
if fixed != text:
    open(path, "wb").write(fixed)
PYEOF

# Loopback ports: VK2's test server and the emulated unit's control port.
server_port=${VK2_RUN_SERVER_PORT:-7610}
control_port=${VK2_RUN_CONTROL_PORT:-7613}
export SIMUNIT_CONTROL_PORT=$control_port

# One request to a loopback port; prints the reply up to the line that ends it (a regular
# expression), or what came within 20 s.
ask() {
  python3 - "$1" "$2" "$3" <<'EOF'
import re, socket, sys, time
port, request, end = int(sys.argv[1]), sys.argv[2], re.compile(sys.argv[3], re.M)
s = socket.create_connection(("127.0.0.1", port), timeout=20)
s.sendall(request.encode() + b"\n")
reply, deadline = b"", time.time() + 20
while not end.search(reply.decode(errors="replace")) and time.time() < deadline:
    block = s.recv(4096)
    if not block:
        break
    reply += block
s.close()
sys.stdout.write(reply.decode(errors="replace"))
EOF
}
# Whether a loopback port takes a connection within 5 s (a port whose program hangs may queue it
# for ever).
listening() {
  python3 -c 'import socket,sys; s=socket.socket(); s.settimeout(5); sys.exit(s.connect_ex(("127.0.0.1",int(sys.argv[1]))))' "$1"
}
# Up to five minutes for VK2's test server to listen; gives up at once when VK2 has ended.
await_server() {
  for _ in $(seq 1 600); do
    listening "$server_port" && return 0
    kill -0 "$vk2_pid" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

# The scripted shooter (build/win32/bin/vk2test/vk2_shooter.exe) at the running VK2: per target
# the launch, the shot and the card's mark, then the card's line. With a folder it saves its
# screenshots there, the 3D views' pictures put in by scripts/compose-views.py. What it saw wrong
# fails the run once VK2 has ended. VK2_RUN_SHOOTER_PORT points it at another test server port
# (one where no VK2 answers makes it fail: how the run's failure is tried).
shooter_failed=
shooter() {
  echo "The scripted shooter shoots the demonstration layout:"
  local run=("$top/scripts/in-win32-env.sh" wine "$top/build/win32/bin/vk2test/vk2_shooter.exe" --attach
             "${VK2_RUN_SHOOTER_PORT:-$server_port}" "$control_port")
  if [ -n "${1:-}" ]; then
    run=("$top/scripts/compose-views.py" "$1" "${run[@]}" "Z:$1")
  fi
  if ! "${run[@]}"; then
    echo "run.sh: the scripted shooter saw something wrong" >&2
    shooter_failed=1
  fi
}

# VK2's output and its boxes. Wine hands a Unix variable whose name begins with "VK_" to Windows
# programs only as WINEVK_<rest>.
vk2_log=$top/build/win32/vk2-run.log
boxes=$install/run-boxes.log
rm -f "$boxes"
vk2_pid=
vk2_status=
# Started in the background, this becomes VK2, in a process group of its own (with what Wine starts
# for it) that can be ended as one.
start_vk2() { cd "$install" && exec setsid "$top/scripts/in-win32-env.sh" wine VK2.exe "$@"; }
# Waits for VK2's end and keeps its status; with a number of seconds, at most that long, after
# which VK2 is ended with all it started (status 1 returned), and so is every other program of the
# prefix: a crashed program whose debugger hangs (as it does under an emulated 32-bit side) keeps
# its windows and ports until the debugger goes, and the debugger is no child of VK2's.
await_end() {
  if [ -n "${1:-}" ]; then
    for ((waited = 0; waited < $1 * 2; waited++)); do
      kill -0 "$vk2_pid" 2>/dev/null || break
      sleep 0.5
    done
    if kill -0 "$vk2_pid" 2>/dev/null; then
      kill -TERM -- "-$vk2_pid" 2>/dev/null
      sleep 5
      kill -KILL -- "-$vk2_pid" 2>/dev/null
      wait "$vk2_pid" 2>/dev/null || true
      "$top/scripts/wineenv.sh" stop
      vk2_pid=
      return 1
    fi
  fi
  vk2_status=0
  wait "$vk2_pid" || vk2_status=$?
  vk2_pid=
}
# The run's check of itself (VK2_RUN_CHECK, above): VK2 made to fail once the shooter is done.
spoil_run() {
  case "${VK2_RUN_CHECK:-}" in
    crash)
      "$top/scripts/in-win32-env.sh" wine "$top/build/win32/bin/vk2test/vk2_shooter.exe" --fault "$server_port" \
        "$control_port" || true
      ;;
    kill) kill -KILL "$vk2_pid" ;;
    box) ask "$server_port" "command 32999" '^\.$' >/dev/null || true ;;
  esac
}
# What VK2's end says, each fault on a line; status 1 when there is any: a status other than the
# frame's normal end (1), an X error in its output, a box among the first $1 lines of its box log
# (all of them without a number).
end_faults() {
  local faults=0 shown
  if [ "$vk2_status" != 1 ] && [ "$vk2_status" != none ]; then
    echo "run.sh: VK2 ended with status $vk2_status, not its normal end (1)" >&2
    faults=1
  fi
  if grep -q -F "X Error of failed request" "$vk2_log" 2>/dev/null; then
    echo "run.sh: X errors in VK2's output ($vk2_log):" >&2
    grep -F -A 5 "X Error of failed request" "$vk2_log" | head -n 30 >&2
    faults=1
  fi
  shown=$(head -n "${1:-1000000}" "$boxes" 2>/dev/null | tr '\t' ' ' || true)
  if [ -n "$shown" ]; then
    echo "run.sh: VK2 showed boxes:" >&2
    echo "$shown" >&2
    faults=1
  fi
  return $faults
}

if [ -n "${DISPLAY:-}" ]; then
  # VK2 stays open once the shooter is done, until it is closed. Its boxes show as usual and are
  # also written to its box log; its output goes to the terminal and to its log.
  export VK2_TEST_SERVER=$server_port
  WINEVK_UI_RECORD=run-boxes.log start_vk2 "$@" > >(tee "$vk2_log") 2>&1 &
  vk2_pid=$!
  await_server || true
  if listening "$server_port" && ask "$server_port" status '^S:.*\n-\n' >/dev/null; then
    shooter
  else
    echo "run.sh: VK2's test server did not answer; the scripted shooter did not shoot" >&2
    shooter_failed=1
  fi
  spoil_run
  shooters_boxes=0
  [ -f "$boxes" ] && shooters_boxes=$(wc -l <"$boxes")
  echo "VK2 stays open until it is closed."
  await_end
  failed=$shooter_failed
  end_faults "$shooters_boxes" || failed=1
  later=$(tail -n +$((shooters_boxes + 1)) "$boxes" 2>/dev/null | tr '\t' ' ' || true)
  [ -n "$later" ] && { echo "Boxes VK2 showed after the scripted shooter:"; echo "$later"; }
  if [ -n "$failed" ]; then
    echo "run.sh: failed (above)" >&2
    exit 1
  fi
  echo "VK2 ended (status $vk2_status)."
  exit 0
fi

# Unattended: Xvfb picks a free display and says which.
xdir=$(mktemp -d)
mkfifo "$xdir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$xdir/display" >/dev/null 2>&1 &
xvfb_pid=$!
read -r display <"$xdir/display" || true
rm -rf "$xdir"
[ -n "$display" ] || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
cleanup() {
  [ -n "$vk2_pid" ] && kill -- "-$vk2_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

if listening "$server_port" || listening "$control_port"; then
  echo "run.sh: port $server_port or $control_port is taken (VK2_RUN_SERVER_PORT, VK2_RUN_CONTROL_PORT)" >&2
  exit 1
fi
export VK2_TEST_SERVER=$server_port
# Boxes are logged and answered with their first button (nobody is there to click).
WINEVK_UI_LOG=run-boxes.log start_vk2 >"$vk2_log" 2>&1 &
vk2_pid=$!

# The test server exists once the main window has been made.
await_server || true
if ! listening "$server_port"; then
  echo "run.sh: VK2 did not open its window" >&2
  [ -s "$boxes" ] && { echo "Its boxes:"; cat "$boxes"; } >&2
  exit 1
fi
# The frame answers its first request after the step that follows the window's first display,
# which under an emulated 32-bit side can take many seconds.
status=$(ask "$server_port" status '^S:.*\n-\n' || true)
echo "VK2's status:"
echo "$status"
rm -f "$top"/build/win32/vk2-{start,after-pair,end}.png
shooter "$top/build/win32"
for shot in start after-pair end; do
  [ -e "$top/build/win32/vk2-$shot.png" ] && echo "Screenshot: build/win32/vk2-$shot.png"
done
echo "The emulated unit's state:"
ask "$control_port" state '^\.$' || true
failed=$shooter_failed
spoil_run
case "${VK2_RUN_CHECK:-}" in
  crash | kill) ;;
  *) ask "$server_port" "command 57665" '^\.$' >/dev/null || true ;;
esac
# Under an emulated 32-bit side VK2 takes a while to close; three minutes is more than enough. (A
# crash there is not seen to its end: the debugger Wine starts cannot attach under the emulator,
# and the program hangs.)
if ! await_end 180; then
  echo "run.sh: VK2 had not ended within three minutes; it was ended" >&2
  failed=1
  vk2_status=none
fi
# The Wine server lets go of a program's sockets a moment after the program has gone.
for _ in $(seq 1 20); do
  listening "$server_port" || listening "$control_port" || break
  sleep 0.5
done
if listening "$server_port" || listening "$control_port"; then
  echo "run.sh: a port still listens after VK2 ended" >&2
  failed=1
fi
end_faults || failed=1
if [ -n "$failed" ]; then
  echo "run.sh: failed (above)" >&2
  exit 1
fi
echo "VK2 ended (status $vk2_status)."
