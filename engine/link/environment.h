// The four environment records (physical, simulator, room, shooter), the values derived from
// them and the environment word that says which are defined.
#pragma once

#include <cstdint>

#include "engine_state.h"

namespace vk::engine {

uint16_t SetPhysical(EngineState& state, const PhysicalRecord* record);
// calibrationDefined, when given, tells whether the servo tables now come from a calibration
// set-up (only such tables go into the unit); an all-ones record leaves it as it was.
uint16_t SetSimulator(EngineState& state, SimulatorRecord* record, const ServoCalibrationPoint* points,
                      bool* calibrationDefined = nullptr);
uint16_t SetRoom(EngineState& state, const RoomRecord* record);
uint16_t SetShooter(EngineState& state, const ShooterRecord* record, const BarrelEntry* barrels);
uint16_t SetEnvironment(EngineState& state, const EnvironmentRecord* record, const ServoCalibrationPoint* points,
                        bool* calibrationDefined = nullptr);
uint16_t GetEnvironment(EngineState& state, EnvironmentQuery* query);
uint16_t SlopingWallCalibration(EngineState& state, SlopingWallPoint* points, uint16_t count, float height);

// The simulator record used when the caller gives none.
SimulatorRecord DefaultSimulatorRecord();

// The all-ones pointer asks VKSetSimulator to do nothing.
inline bool IsAllOnes(const void* p) { return reinterpret_cast<uintptr_t>(p) == ~uintptr_t{0}; }

#if defined(_WIN32)
constexpr int32_t kEnvironmentQuerySize = 36;
#else
constexpr int32_t kEnvironmentQuerySize = sizeof(EnvironmentQuery);
#endif

}  // namespace vk::engine
