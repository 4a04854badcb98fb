#!/usr/bin/env bash
# Builds the native tree with ThreadSanitizer (build/tsan) and runs the test programs of code that
# more than one thread runs. Any report, like any failed test, fails the run. The test programs
# read GoogleTest's variables: GTEST_REPEAT=100 scripts/tsan.sh runs each of them 100 times.
#   scripts/tsan.sh [--build-only | --no-build]     (./test.sh builds first and runs later)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# The programs, one a line: the test program, then its arguments. Code that gains a thread adds
# its native test program here when it lands. A program "*_tsan_tests" is this tree's own build of
# only the test files whose cases its filter picks (vk_add_tsan_test beside the whole program).
programs=(
  "engine_shot_tests --gtest_filter=*Concurrent*:*LaserAdjust*"  # shots and adjust tables, any thread
  "engine_simlink_tests"                                          # the link's reader and motion threads
  "4*engine_motion_link_tests"                                    # flights, shots and events on them
  "motionhub_tests"                                               # the hub's server and agent threads
  "hub_load measure --seconds 2 --clients 60 --check"             # the hub under load, and its stop
  "simulator_binding_tests"  # the unit's events kept on the engine's threads, read by the window's
  "engine_render_tsan_tests --gtest_filter=Ticker*"               # the render tick thread's pacing
  "sessions_core_tsan_tests --gtest_filter=TooFar*"               # the too-far timer's worker thread
  "triggerapp_tests"  # the trigger unit against the emulated unit on its own thread
  "engine_sound_tests"  # sound streams' feeding threads and the whistle's output thread
  "app_core_tsan_tests --gtest_filter=TestServer*:ShotGate*:ProjectorFlightCopy*"  # the test server's commands, registered and looked up; shots asked on the engine's thread; the projector's loop beside the frame's changes (a bird stepped while its shot is scored and its fall counted, a ceiling point beside a shooter chosen, the skeet options changed in a flight)
  "app_unit_link_tests"  # a shot heard on the unit's reader thread by the frame, the projector's loop on the emulated unit's trap clock
  "scriptplugin_tests --gtest_filter=PrinterSearch.*"  # the printer search stopped from another thread
  "ballistics_tsan_tests --gtest_filter=ViewList.*"  # cartridge views: frames on a render thread, calls beside
  "engine_motion_tests --gtest_filter=*Concurrent*"  # trap rows read by the whistle's check and copied beside the caller
  "modes_core_tsan_tests --gtest_filter=RifleSession.TheEnginesThread*:RifleSimulation.TheAnimationThread*"  # a rifle target's shot index read on the engine's thread; impact points computed on the projector's animation thread
  "simulator_meter_tests"  # the sound-level meter's thread, armed and stopped from the window's
  "gunmotion_tsan_tests --gtest_filter=RovAzovezClient*"  # the hub client's connection thread beside the window's operations
  "projector_core_tsan_tests --gtest_filter=ProjectorAnimationThread*"  # clay and game-target steps on the animation thread beside frames, projections and the view's setters
  "projection_core_tsan_tests --gtest_filter=ProjectionCalibrationThreads*"  # the level line asked on the engine's motion thread beside the calibration dialog
  "results_tsan_tests --gtest_filter=ReportGeneratorScan.*"  # the replay log's scan on its thread, its progress read and cancelled beside it
)

# An entry "N*program ..." runs as N shares of the program's cases side by side (gtest's shards).
targets=()
for entry in "${programs[@]}"; do
  read -r -a words <<<"$entry"
  targets+=("${words[0]#*\*}")
done
jobs=${VK_JOBS:-$(nproc)}
if [ "${1:-}" != --no-build ]; then
  # Line tables are enough for the reports' stacks (function, file and line); full debugging
  # information cost the tree's compiles about a tenth more CPU time.
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DVK_SANITIZE=thread >/dev/null
  cmake --build build/tsan -j "$jobs" --target "${targets[@]}"
fi
[ "${1:-}" != --build-only ] || exit 0

# The first report ends its program with a failure; the programs run side by side, as many at once
# as there are processors, each into its own log, shown when it fails.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
logs=build/tsan/logs
mkdir -p "$logs"
run() {
  local name=$1
  shift
  local log=$logs/$name${GTEST_SHARD_INDEX:+.$GTEST_SHARD_INDEX}.log
  # A program that hangs (a deadlock TSan could not name) is stopped after a while.
  if (cd build/tsan/bin && timeout --kill-after=10 "${VK_TSAN_TIMEOUT:-600}" "./$name" "$@") >"$log" 2>&1 &&
    ! grep -q 'WARNING: ThreadSanitizer' "$log"; then
    echo "tsan: $name${GTEST_SHARD_INDEX:+ (share $((GTEST_SHARD_INDEX + 1)) of $GTEST_TOTAL_SHARDS)} passed"
  else
    cat "$log"
    echo "tsan: $name${GTEST_SHARD_INDEX:+ (share $((GTEST_SHARD_INDEX + 1)) of $GTEST_TOTAL_SHARDS)} FAILED (log: $log)"
    return 1
  fi
}
status=0
running=0
for entry in "${programs[@]}"; do
  read -r -a words <<<"$entry"
  shares=1
  if [[ ${words[0]} == *'*'* ]]; then
    shares=${words[0]%%\**}
    words[0]=${words[0]#*\*}
  fi
  for ((share = 0; share < shares; share++)); do
    if ((running >= jobs)); then
      wait -n || status=1
      running=$((running - 1))
    fi
    if ((shares > 1)); then
      GTEST_TOTAL_SHARDS=$shares GTEST_SHARD_INDEX=$share run "${words[@]}" &
    else
      run "${words[@]}" &
    fi
    running=$((running + 1))
  done
done
while ((running > 0)); do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
