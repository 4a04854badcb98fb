// The scene clock and the sun: a date, a time of day, a latitude and a speed move the sun; its
// elevation gives the daylight that scales the sun, the ambient light and the sky, and its
// direction places the scene's light relative to the scene's north. The clock runs from the
// platform's millisecond timer, injected so that its rules are tested without a real clock.
#pragma once

#include <cstdint>

#include "render_state.h"

namespace vk::engine {

// The years the clock accepts.
constexpr int kFirstClockYear = 1980, kLastClockYear = 2099;

// The exports.
uint16_t SetTime(EngineState& e, const SunPosition* position);
uint16_t SetSpeed(EngineState& e, float speed, uint32_t interval);
uint16_t GetTime(EngineState& e, SceneTimeReport* report);
uint16_t SetNorth(EngineState& e, float degrees);

// The clock is set, runs, and its sun update is due at now.
bool SunUpdateDue(EngineState& e, uint32_t now);
// The clock is set and runs: the sun moves.
bool SceneClockRuns(EngineState& e);
// Advances the clock to now and updates the daylight (the caller holds the world lock).
void AdvanceSun(EngineState& e, uint32_t now);
// The clock as VKInit leaves it: unset.
void ResetSceneClock(EngineState& e);

// Folds the real time since the base time into the clock, one day at most per call.
void AdvanceSceneClock(EngineState& e, uint32_t now);
// The sun's azimuth (kept in the light state) for an hour of the clock's day; returns its
// elevation (radians).
float ComputeSunPosition(EngineState& e, float hour);
// The daylight, the light direction and the light levels from the sun at the clock's time.
void UpdateDaylight(EngineState& e, uint32_t now);

// The sun's yearly constants: the mean anomaly at the start of the year (degrees) and the offset
// of the mean longitude from it (radians); tabled for 1980 to 2020, worked out beyond.
float MeanAnomalyOffset(int yearIndex);
float LongitudeOffset(int yearIndex);

}  // namespace vk::engine
