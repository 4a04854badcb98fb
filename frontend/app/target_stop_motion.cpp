// The frame's stop-motion part: the clays frozen at the slider's point, what a shot at that moment
// would have done, and the raw shots the unit sees meanwhile.
#include "app/target_stop_motion.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "app/frame_projector_cycle.h"
#include "app/target_cycle.h"
#include "app/target_shot.h"
#include "data/gun_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "sessions/session_frame.h"

namespace {

constexpr int kStopMotionLaserMode = 2;
constexpr unsigned kFreezeFlag = 0x100;
constexpr double kMetresPerSecondToMph = 2.23693629;
constexpr double kReportPairDelay = 1.5;  // seconds

}  // namespace

int StopMotionDelay(int targetKind, double pairDelaySeconds, double flightSeconds) {
  double delay = 0;
  if (targetKind == layout::kReportPair)
    delay = kReportPairDelay;
  else if (targetKind == layout::kFollowingPair)
    delay = pairDelaySeconds;
  // Before any flight the time is 0: the clays then freeze together.
  if (flightSeconds <= 0 || delay <= 0) return 0;
  return static_cast<int>(delay * 1024.0 / flightSeconds);
}

CString ClaySpeedText(const float velocity[3]) {
  const double speed =
      std::sqrt(static_cast<double>(velocity[0]) * velocity[0] + static_cast<double>(velocity[1]) * velocity[1] +
                static_cast<double>(velocity[2]) * velocity[2]);
  CString text;
  text.Format(L"%0.2fmph  (%0.2f m/s)", speed * kMetresPerSecondToMph, speed);
  return text;
}

FrameStopMotion::FrameStopMotion(CAppData& app, StopMotionFrame& frame, StopMotionPort& port)
    : m_app(app), m_frame(frame), m_port(port) {}

bool FrameStopMotion::ShowStopMotion(int position, ClayPositionRecord* clayOut, int modeFlags) {
  const TargetRunState& run = m_frame.RunState();
  if (run.StopMotionMode() == -1) return false;
  const TargetCycleState& cycle = m_frame.Cycle();
  CycleEnginePort& engine = m_frame.CycleEngine();
  ProjectorCycleSteps& projectorCycle = m_frame.ProjectorSteps();
  StopMotionPort& port = Views();
  engine.DeleteSceneObjects();
  m_frame.DrawFlightPaths();
  engine.ClearViewMessages();
  m_frame.CheckFrameCommand(32830, false);

  const int mode = modeFlags & ~static_cast<int>(kFreezeFlag);
  const unsigned shifted = (modeFlags & kFreezeFlag) != 0 ? 2u : 0u;
  const bool game = cycle.gameTargetA != nullptr || cycle.gameTargetB != nullptr;
  // The freeze uses the projector when it shows the targets, for a game target or in laser mode.
  const bool projectorShows = projectorCycle.ShowsTargets();
  const bool useProjector = projectorShows || game || mode == kStopMotionLaserMode;
  unsigned flagsA = 0;
  if (projectorShows || game)
    flagsA = 8;
  else if (mode == kStopMotionLaserMode)
    flagsA = 1;
  flagsA |= shifted | 4u;
  projectorCycle.SetStopMotionShotAim(mode == kStopMotionLaserMode);

  // The table of the frozen clays: what the coaching script and the accessors read.
  ClayPositionRecordEx* const clays = m_clays;
  clays[0] = ClayPositionRecordEx{};
  clays[1] = ClayPositionRecordEx{};
  const int headA = port.FreezeTarget(cycle.trapA, 0, position, cycle.targetKind, flagsA, &clays[0]);
  const LayoutTarget* record = m_frame.CurrentLayout().GetTarget(cycle.currentTarget);
  const int delay =
      cycle.trapB != 0 ? StopMotionDelay(cycle.targetKind, record ? record->pairDelay : 0, port.LastFlightTime()) : 0;
  int headB = 0;
  if (cycle.trapB != 0) {
    unsigned flagsB = flagsA;
    if (!useProjector) flagsB = (engine.DeviceType() != 2 && headA >= 0 ? 1u : 0u) | shifted | 4u;
    headB =
        port.FreezeTarget(cycle.trapB, 1, position > delay ? position - delay : 0, cycle.targetKind, flagsB, &clays[1]);
  }
  m_frame.TargetCyclePart().ShowingStopMotion(mode);
  m_position = position;
  if (clayOut != nullptr) {
    clayOut[0] = clays[0].position;
    clayOut[1] = clays[1].position;
  }
  m_frame.CyclePanels().ShowMainViewPane();
  m_frame.TargetCyclePart().DeletePatterns();
  if (position == 0 && mode != kStopMotionLaserMode) {
    engine.ClearViewMessages();
    projectorCycle.ClearClayMarks();
    m_frame.SyncShotGate();
    return true;
  }
  const bool halo = m_app.ShowClayHalo != 0;
  const bool drawA = m_patternTrap == 0 || m_patternTrap == cycle.trapA;
  // A following pair's second clay stays at its start until the slider passes its delay.
  const bool drawB = cycle.trapB != 0 && position > delay && (m_patternTrap == 0 || m_patternTrap == cycle.trapB);
  if (drawA) m_frame.TargetCyclePart().KeepPattern(0, port.DrawPatternAt(cycle.trapA, 1, clays[0], halo, game));
  if (drawB) m_frame.TargetCyclePart().KeepPattern(1, port.DrawPatternAt(cycle.trapB, 1, clays[1], halo, game));
  port.LookAtClay(clays[0]);
  m_headA = headA;
  // In laser mode the unit's heads show the frozen clays (not while a caller only asks where).
  const bool lasers = mode == kStopMotionLaserMode && clayOut == nullptr;
  if (drawA) {
    ShowStopMotionClay(cycle.trapA, true, 0, clays[0]);
    if (lasers && headA > 0) port.PointLaserAtClay(headA, cycle.trapA, clays[0]);
  }
  if (drawB) {
    ShowStopMotionClay(cycle.trapB, !drawA, 0, clays[1]);
    if (lasers && headB > 0) port.PointLaserAtClay(headB, cycle.trapB, clays[1]);
  }
  projectorCycle.MarkFrozenClays(drawA, drawB);
  m_frame.SyncShotGate();
  return true;
}

void FrameStopMotion::ShowStopMotionClay(int trap, bool firstView, unsigned resultFlags,
                                         const ClayPositionRecordEx& clay) {
  const TargetCycleState& cycle = m_frame.Cycle();
  const CWorldDefinition& layout = m_frame.CurrentLayout();
  CycleSystemPort& system = m_frame.CycleSystem();
  const CGunDetails* currentGun = m_frame.CurrentGun();
  const int barrel = firstView ? 1 : 2;
  // The barrel's text follows the gun's order of firing and its barrels' arrangement.
  CString barrelText;
  if (currentGun != nullptr) {
    const int index = barrel == currentGun->FirstFireBarrel ? 0 : 1;
    if (currentGun->BarrelConfiguration == gun::kOverAndUnder)
      barrelText = system.RootMessage(759 + index, {});
    else if (currentGun->BarrelConfiguration == gun::kSideBySide)
      barrelText = system.RootMessage(761 + index, {});
  }
  CString trapName;
  const LayoutTrap* trapRecord = layout.GetTrap(trap);
  const LayoutTarget* target = layout.GetTarget(cycle.currentTarget);
  if (cycle.trapB == 0 && target != nullptr && (trapRecord == nullptr || trapRecord->name[0] == 0))
    trapName = target->name;
  else if (trapRecord != nullptr && trapRecord->name[0] != 0)
    trapName = trapRecord->name;
  else
    trapName = system.RootMessage(trap == cycle.trapA ? kNoTrapAMessage : kNoTrapBMessage, {});
  // The engine's record is packed: its velocity is copied out before it is read.
  float velocity[3];
  std::memcpy(velocity, reinterpret_cast<const unsigned char*>(&clay) + offsetof(ClayPositionRecordEx, velocity),
              sizeof velocity);
  const int marker =
      Views().ShowClayResult(trap, firstView, barrel, clay, ClaySpeedText(velocity), trapName, barrelText, resultFlags);
  if (marker != 0) m_frame.TargetCyclePart().KeepShotMarker(marker);
}

void FrameStopMotion::ShowStopMotionShot(const ShotFields& raw) {
  const TargetCycleState& cycle = m_frame.Cycle();
  // The tools panel's head 2 box chooses the second barrel's pattern.
  const int barrel = Views().SecondBarrelChosen() ? 2 : 1;
  const int trap = raw.head == m_headA ? cycle.trapA : cycle.trapB;
  if (trap == 0) return;
  unsigned flags = raw.head == 1 ? 8u : 0u;
  if (m_app.ShowClayHalo == 0) flags |= 0x20;
  Views().ShowRawShot(trap, barrel, raw.spotX, raw.spotY, flags);
  // The clays stay frozen where the slider holds them; on the projector's picture when it shows
  // the targets, the lasers kept off it.
  const unsigned freeze = m_frame.ProjectorSteps().ShowsTargets() ? 0xC : 4;
  if (cycle.trapA != 0) Views().FreezeTarget(cycle.trapA, 0, m_position, cycle.targetKind, freeze, nullptr);
  if (cycle.trapB != 0) Views().FreezeTarget(cycle.trapB, 1, m_position, cycle.targetKind, freeze, nullptr);
}

bool FrameStopMotion::GetStopMotionPosition(float position[3], int i) const {
  const bool known = i == 0 || i == 1;
  for (int axis = 0; axis < 3; ++axis) position[axis] = known ? m_clays[i].position.position[axis] : 0.0F;
  return known;
}

float FrameStopMotion::GetStopMotionValue(int i) const { return i == 0 || i == 1 ? m_clays[i].position.time : 0.0F; }

void FrameStopMotion::ForgetFrozenClays() { m_clays[0] = m_clays[1] = ClayPositionRecordEx{}; }
