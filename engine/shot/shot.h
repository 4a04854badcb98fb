// Shot evaluation: flies the charge of a ShotRecord at a trap's clay, finds the closest
// approach, decides the break and measures the miss as the shooter sees it.
//
// Locking: the evaluation takes the engine's shot-evaluation lock for everything after its
// validation, so two evaluations never overlap. Under it the evaluation writes the row's shot
// state (path table, last shot, sight basis). It takes no other engine lock except the laser
// adjust tables' leaf lock (inside the laser positioning of spot shots), so it may be called
// with the motion, flight or head-action lock held, but nothing may take those while holding
// the shot-evaluation lock.
#pragma once

#include <cstdint>

#include "engine_state.h"

namespace vk::engine {

// Evaluates the shot on the row (the trap table's own, or a copy). 0 or an error number; the
// results are written into the caller's record.
uint16_t EvaluateShot(EngineState& state, TrapState& row, ShotRecord* record);

// VKShot: the record's size, the trap number, option 0x0040 cleared, then EvaluateShot on the
// trap's own row.
uint16_t ShootTrap(EngineState& state, uint32_t trap, ShotRecord* record);

// A copy of a trap's row for an evaluation on another thread, taken under the shot-evaluation
// lock so that it never holds a half-written shot state, nor a table that DefineTrap is
// moving (its growth takes the same lock). kUndefinedTrap beyond the table.
// Copying into the same TrapState again reuses its tables' memory.
uint16_t CopyTrapForShot(EngineState& state, uint32_t trap, TrapState* copy);

// The covered measure of a game bird of radius r whose centre lies m from the centre of a
// pattern of radius R with core fraction k: the overlap with 51 rings, outer rings weighted
// less.
float GameBirdCoverage(float r, float R, float m, float k);

// The area of the overlap of two circles of radii r1 and r2 whose centres are m apart.
float CircleOverlap(float r1, float r2, float m);

// Status bits of a perfect shot's solution beside the laser target's own state flags.
enum : uint16_t {
  kAimImpactObscured = 0x0001,  // the clay at impact is hidden from the shooter
  kAimHeadTooFast = 0x0020,     // set by the motion planner: the head cannot follow the clay
  kAimWouldNotBreak = 0x0040,   // the perfect shot would strike the clay too softly
};

// The perfect shot's answer, which the stop motion uses too.
struct AimSolution {
  uint32_t servoWord = 0;    // the laser's pan (low half) and tilt servo values at the shot time
  uint16_t solved = 0xFFFF;  // low byte 0 when solved, 0xFF when the clay cannot be hit
  uint16_t range = 0xFFFF;   // shooter to clay at impact, whole metres, at least 1
  uint8_t visible = 0;
  uint8_t laserShown = 0;
  Vec3 aimPoint;  // where the gun line meets the front wall or the ceiling, room axes from the eye
  uint16_t status = 0;
};

// Solves the gun line whose charge meets the clay at the record's shot time, writing the row's
// charge path table, shot state and sight basis: the caller holds the shot-evaluation lock.
uint16_t ComputePerfectShot(EngineState& state, TrapState& row, ShotRecord* record, AimSolution* out);

// Minus the angle of a direction from vertical, and the heading of its horizontal part (degrees).
void TiltAndHeading(Vec3 N, float* tilt, float* heading);

constexpr uint32_t kShotPathSteps = 500;

}  // namespace vk::engine
