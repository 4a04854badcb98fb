#include "sound_check.h"

#include <mutex>

#include "flight.h"
#include "sight.h"
#include "traps.h"

namespace vk::motion {

namespace {

engine::TrapState* Row(engine::EngineState& state, uint32_t trap) {
  if (trap == 0 || trap >= state.traps.size()) return nullptr;
  return &state.traps[trap];
}

}  // namespace

sound::CheckSample ClaySoundAt(engine::EngineState& state, uint32_t trap, uint32_t tick) {
  sound::CheckSample c;
  // The rows are read under the shot-evaluation lock, which the table's growth takes.
  std::unique_lock<engine::EngineLock> hold;
  if (state.shotLock) hold = std::unique_lock<engine::EngineLock>(*state.shotLock);
  const engine::TrapState* row = Row(state, trap);
  if (row == nullptr || !(row->flags & engine::kRowDefined) || !(row->flags & engine::kRowLaunched)) return c;
  if (!ClaySoundTarget(state, *row, static_cast<float>(tick * sound::kTickSeconds), 0, &c.target)) return c;
  c.valid = true;
  c.pointTarget = (row->flags & engine::kRowPoint) != 0;
  return c;
}

bool ClaySoundTarget(engine::EngineState& state, const engine::TrapState& row, float t, int segment,
                     sound::SoundTarget* target) {
  engine::ClayPosition p;
  if (engine::ClayPositionAtTime(state, row, t, segment, &p) != 0) return false;
  *target = sound::SoundTarget{};
  target->clay[0] = p.position.x;
  target->clay[1] = p.position.y;
  target->clay[2] = p.position.z;
  target->shooter[0] = row.view.position.x;
  target->shooter[1] = row.view.position.y;
  target->shooter[2] = row.view.position.z;
  target->fallingBird = segment == 1;
  target->fallHeight = row.fall.start[2];
  if (p.ended) target->flags |= sound::kMotionEnded;
  // Behind the scene's solid faces the clay is heard at the attenuated level.
  if (engine::IsClayObscured(state, row, p.position) != 0) target->flags |= sound::kMotionAttenuate;
  return true;
}

uint16_t SoundCheck(engine::EngineState& state, sound::FlightSoundOutput& output, uint32_t trap, int16_t shape) {
  if ((state.env.word & engine::kEnvComplete) != engine::kEnvComplete) return vk::kEnvironmentNotDefined;
  // The busy mark changes under the shot lock, where the check's thread reads the rows, and is
  // taken off a row only once that thread no longer reads it.
  if (trap == 0) {
    if (!output.CheckRunning()) return 0;
    const uint32_t running = output.CheckTrap();
    output.EndCheck();
    engine::SetTrapRowFlags(state, running, 0, engine::kRowBusy);
    return 0;
  }
  for (const engine::HeadMotionState& head : state.motion) {
    if (head.flags.load() & kHeadPlaying) return vk::kATargetIsCurrentlyActive;
  }
  engine::TrapState* row = Row(state, trap);
  if (row == nullptr || !(row->flags & engine::kRowDefined)) return vk::kUndefinedTrap;
  if (!(row->flags & engine::kRowLaunched)) return vk::kUnlaunchedTrap;
  const bool moving = output.CheckRunning() && output.CheckTrap() != trap;
  const uint32_t previous = output.CheckTrap();
  engine::SetTrapRowFlags(state, trap, engine::kRowBusy, 0);
  output.StartThread();
  output.BeginCheck(trap, shape, [&state](uint32_t t, uint32_t tick) { return ClaySoundAt(state, t, tick); });
  // Another trap's check ended: its row is no longer busy.
  if (moving) engine::SetTrapRowFlags(state, previous, 0, engine::kRowBusy);
  return 0;
}

}  // namespace vk::motion
