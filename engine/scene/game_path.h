// Game targets' paths: the caller's control points placed in the scene, joined by a tension-bias
// spline, timed run by run (times, speeds, accelerations, pauses), sampled into segment 0 of the
// trap row like a clay's flight, and drifted by the wind.
#pragma once

#include <cstdint>

#include "engine_state.h"

namespace vk::engine {

// Segment 0 of a game trap from the control points of its header (row.gameHeader, the caller's,
// read and written during the launch only), with the launch's azimuth and elevation (radians),
// its wind (row.model's wind inputs, roughness and profile normaliser) and the row's game data.
// Sets the segment's samples, steps, interval and count, the end time when the bird does not
// land, the row's position (and target point); writes the work fields of the caller's points.
// 0 or a game path error, kEnvironmentNotDefined for a timing kind above 6,
// kInsufficientMemory, kFlightPathIsImpossible (too many samples, or values that are no numbers).
uint16_t IntegrateGamePath(EngineState& state, TrapState& row, float azimuth, float elevation, bool* landed);

// Whether game data can be flown: every value the engine reads is a number, and a drifting bird
// has a mass.
bool GameDataUsable(const GameData& game);

constexpr uint32_t kGamePathSteps = 200;
constexpr uint32_t kArcLengthSamples = 31;
constexpr float kGameLandingHeight = 0.2f;

}  // namespace vk::engine
