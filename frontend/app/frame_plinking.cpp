/*
 * Scores one rifle shot against the plinking targets, using the frame's layout, gun and
 * simulation. Each TargetDistance call computes the shot afresh for one target and appends one row
 * to m_measured, whether it succeeds or fails. ShowMessage then closes the shot by moving those
 * rows to m_lastShot; without that call they stay in m_measured.
 */
#include "app/frame_plinking.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "data/gun_details.h"
#include "data/world_definition.h"

bool PlacedTargetRectangle(const PixelRect* shown, PlinkingRect& rect) {
  if (shown == nullptr || shown->IsEmpty()) return false;
  rect.left = shown->left;
  rect.top = shown->top;
  rect.right = shown->right;
  rect.bottom = shown->bottom;
  return true;
}

void FramePlinking::SetSightAdjustment(double x, double y) {
  if (CRifleSimulation* simulation = m_frame.RifleSimulation()) simulation->SetSightAdjustment(x, y);
}

const TargetRuleLookup* FramePlinking::TargetRules() { return &m_frame.CurrentLayout(); }

double FramePlinking::TargetDistance(const ShotRecord& shot, int target) {
  CRifleSimulation* simulation = m_frame.RifleSimulation();
  const CWorldDefinition& layout = m_frame.CurrentLayout();
  const LayoutTarget* record = layout.GetTarget(target);
  if (record == nullptr || simulation == nullptr) {
    // A missing simulation is recorded as -1 even when the target is unknown too; -2 means only
    // the target is unknown, and -3 below means the trap's or stand's position was not found.
    m_measured.push_back({target, 0, 0, -1.0, simulation == nullptr ? -1 : -2});
    return -1.0;
  }
  simulation->SetStationConditions(&layout, target);
  double trap[3] = {};
  double station[3] = {};
  if (!m_frame.GetTrapPosition(&layout, record->firstTrap, trap) ||
      !m_frame.GetStationPosition(&layout, record->stand, station)) {
    m_measured.push_back({target, 0, 0, -1.0, -3});
    return -1.0;
  }
  const LayoutStand* stand = layout.GetStand(record->stand);
  // A factor of zero or below counts as 1.0. With a factor of 2.5, a RoomDistance of 4 becomes a
  // range of 10.
  const double scale = stand != nullptr && stand->factor > 0 ? stand->factor : 1.0;
  // The shot's own record, aimed at this target: its range and aim point.
  SimClayResult aimed{};
  aimed.shot = shot;
  aimed.shot.rangeAtTrigger = static_cast<float>(RoomDistance(trap, station) * scale);
  for (int i = 0; i < 3; ++i) aimed.shot.clayAtTrigger[i] = static_cast<float>(trap[i]);
  // The elevation the shot itself was fired at, as the simulation reads a direction.
  const double up = static_cast<double>(shot.gunDirection[2]);
  // Rounding can push the component just past 1, where asin gives NaN, hence the clamp; 0.5 gives
  // 30 degrees.
  m_shotRecord.elevation = std::asin(up < -1.0 ? -1.0 : (up > 1.0 ? 1.0 : up)) * 180.0 / 3.14159265358979323846;
  const int error = simulation->ComputeTrajectory(m_shotRecord, &aimed, nullptr, nullptr, m_frame.CurrentUser(),
                                                  m_frame.CurrentGun(), 2);
  if (error != 0) {
    m_measured.push_back({target, 0, 0, -1.0, error});
    return -1.0;
  }
  m_measured.push_back({target, m_shotRecord.miss[0], m_shotRecord.miss[1], m_shotRecord.missDistance, 0});
  return m_shotRecord.missDistance;
}

// The session shows its distance once it has measured the shot against every standing target.
void FramePlinking::ShowMessage(const CString& text, int mode) {
  m_lastShot = std::move(m_measured);
  // A moved-from vector has no guaranteed contents, so this clear is what makes the next shot
  // start empty.
  m_measured.clear();
  m_window.ShowMessage(text, mode);
}

double FramePlinking::HitDistance(GameRule* definition) {
  if (definition == nullptr) return -1.0;
  const CGunDetails* current = m_frame.CurrentGun();
  const bool rifle = current != nullptr && current->GunType != gun::kShotgun;
  return m_frame.GameTargets().HitRadius(definition, rifle ? 1 : 0);
}

void FramePlinking::SimStop(int code) { m_frame.SimStop(code); }
