// Where things are: a launched target at a time or path length, the instants it becomes
// showable or visible, a scene point on the room's surfaces, the servo values of a surface
// point, the head for a trap of a pair, and a head's motion frame for a trap at a time.
#pragma once

#include <cstdint>
#include <mutex>

#include "aiming.h"
#include "engine_state.h"
#include "vkgraph.h"

namespace vk::motion {

uint16_t GetClayPosition(engine::EngineState& state, uint32_t trap, ClayPositionRecord* record);
uint16_t GetClayPositionEx(engine::EngineState& state, uint32_t trap, ClayPositionRecordEx* record);
uint16_t Project(engine::EngineState& state, uint32_t trap, ProjectRecord* record);
uint16_t GetLaserPosition(engine::EngineState& state, LaserPositionRecord* record);
uint16_t GetLaserPositionEx(engine::EngineState& state, LaserPositionExRecord* record);
uint16_t ChooseHead(engine::EngineState& state, HeadChoiceRecord* record);
// s >= 0: A lies to the left of B seen from q (or at the same bearing).
float ScoreHeadChoice(const engine::EngineState& state, const float q[2], uint32_t a, uint32_t b);

// The aiming state of motion-frame queries: apart from the heads' own, so that asking never
// disturbs a flight the motion thread is computing.
struct SimulatorQueryState {
  std::mutex lock;
  AimState heads[2];
};
// VKSimulator.
uint16_t SimulatorQuery(engine::EngineState& state, SimulatorQueryState& queries, uint32_t trap, float t,
                        MotionFrame* frame);

}  // namespace vk::motion
