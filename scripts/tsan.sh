#!/usr/bin/env bash
# Builds the native tree with ThreadSanitizer (build/tsan) and runs the tests of code that more
# than one thread uses at once: the shot evaluation and the laser adjust tables, and the simulator
# link (reader and motion threads beside the caller's) and the flights, shots and events of the
# motion side against the emulated unit, the front-end's simulator events (the engine's thread
# keeping and posting them while the window thread reads), and the render tick thread's pacing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVK_SANITIZE=thread >/dev/null
cmake --build build/tsan -j "$(nproc)" --target engine_shot_tests engine_simlink_tests engine_motion_link_tests \
  simulator_binding_tests engine_render_tests
# Sanitizer reports fail the run.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  build/tsan/bin/engine_shot_tests --gtest_filter='*Concurrent*:*LaserAdjust*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" build/tsan/bin/engine_simlink_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" build/tsan/bin/engine_motion_link_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" build/tsan/bin/simulator_binding_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" build/tsan/bin/engine_render_tests --gtest_filter='Ticker*'
