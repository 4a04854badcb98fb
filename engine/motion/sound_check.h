// The sound check: a trap's flight sound replayed on the whistle's output, over and over, so that
// the user can set its levels; and the clay's state at a tick as the whistle reads it.
#pragma once

#include <cstdint>

#include "engine_state.h"
#include "flight_output.h"

namespace vk::motion {

// Head state bits of a head that plays a target.
constexpr uint32_t kHeadPlaying = 0x800f;

// VKSoundCheck: trap 0 stops a running check. 1 (set-up incomplete), 2 (no such trap), 4 (its
// flight is not computed), 86 (a head plays a target).
uint16_t SoundCheck(engine::EngineState& state, sound::FlightSoundOutput& output, uint32_t trap, int16_t shape);

// The clay of a trap at a tick of its flight (18 ms each), as the whistle follows it.
sound::CheckSample ClaySoundAt(engine::EngineState& state, uint32_t trap, uint32_t tick);

// The whistle's view of a row's clay at t of a segment (1: a hit bird's fall): its position, the
// shooter's, kMotionAttenuate while the scene hides it from the shooter, kMotionEnded at its end.
// False when the clay cannot be computed there. The caller holds what keeps the row in place.
bool ClaySoundTarget(engine::EngineState& state, const engine::TrapState& row, float t, int segment,
                     sound::SoundTarget* target);

}  // namespace vk::motion
