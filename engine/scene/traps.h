// The trap table: definitions, freeing, the shooter's view of a trap and the trap camera time.
#pragma once

#include <cstdint>
#include <mutex>

#include "engine_state.h"

namespace vk::engine {

// The row of a defined trap, or null.
TrapState* FindDefinedTrap(EngineState& state, uint32_t trap);

// Rows are copied and read by other threads under the shot-evaluation lock (the motion thread,
// the shot evaluation, the whistle's check): a row's flags and its drawn objects change only
// through here, under that lock. Nothing happens for a trap beyond the table. Never called with
// the world's lock held: the whistle's check takes that one under the shot lock.
template <typename F>
void ChangeTrapRow(EngineState& state, uint32_t trap, F change) {
  std::unique_lock<EngineLock> hold;
  if (state.shotLock) hold = std::unique_lock<EngineLock>(*state.shotLock);
  if (trap < state.traps.size()) change(state.traps[trap]);
}
inline void SetTrapRowFlags(EngineState& state, uint32_t trap, uint16_t set, uint16_t clear) {
  ChangeTrapRow(state, trap, [&](TrapState& row) { row.flags = static_cast<uint16_t>((row.flags & ~clear) | set); });
}
// A row's flags as they stand (0 beyond the table), read under the same lock.
inline uint16_t TrapRowFlags(EngineState& state, uint32_t trap) {
  uint16_t flags = 0;
  ChangeTrapRow(state, trap, [&](TrapState& row) { flags = row.flags; });
  return flags;
}

uint16_t DefineTrap(EngineState& state, const TrapDefinition* definition);
uint16_t FreeTrap(EngineState& state, uint32_t trap);
uint16_t SetTrapView(EngineState& state, uint32_t trap, const TrapViewRecord* view);
uint16_t SetTrapCameraPosition(EngineState& state, uint32_t trap, const TrapCameraRecord* camera);

// Builds the view basis from the row's shooter position and back vector, turned left by
// atan(turn) and raised by rise; sets the view flag and the translation terms.
void ComputeTrapView(TrapState& row, float turn, float rise);

// The view coordinates (back, right, up) of a scene point in the row's trap view.
Vec3 TrapViewCoordinates(const TrapState& row, Vec3 point);

// The table grows no further than this many bytes; beyond it a definition answers as when memory
// runs out.
constexpr size_t kTrapTableLimit = 64u << 20;

}  // namespace vk::engine
