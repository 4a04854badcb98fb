#include "app/frame_projector.h"

#include <algorithm>
#include <cstring>

#include "data/target_round.h"
#include "data/world_definition.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "gunmotion/rovazovez_recording.h"
#include "modes/game_target.h"
#include "projector/projector_panel.h"

void FrameProjectorPort::BeginFlight() {
  FlightCopy copy;
  copy.target = CurrentTarget();
  copy.trapA = TrapA();
  copy.trapB = TrapB();
  copy.kind = TargetKind();
  copy.clayType[0] = LiveClayType(copy.trapA);
  copy.clayType[1] = LiveClayType(copy.trapB);
  copy.displayFlags = DisplayFlags();
  copy.eyeHeight = EyeHeight();
  copy.hasStation = CurrentStation(copy.station);
  copy.heading = StationHeading();
  DisplayOffsets(copy.horizontal, copy.wall);
  copy.plinking = (m_frame.Layout().DisciplineFlags() & kPlinkingLayoutFlags) != 0;
  copy.games[0] = GameTargetOf(0);
  copy.games[1] = GameTargetOf(1);
  copy.gun = FlightGun::Of(m_frame.CurrentGun());
  m_copy = copy;
  m_flying = true;
}

void FrameProjectorPort::EndFlight() { m_flying = false; }

double FrameProjectorPort::EyeHeight() {
  if (m_flying) return m_copy.eyeHeight;
  return m_frame.CurrentUser() != nullptr ? m_frame.CurrentUser()->GetEyeHeight(false) : m_app.ShooterHeight;
}

int FrameProjectorPort::CurrentTarget() { return m_flying ? m_copy.target : m_frame.Cycle().currentTarget; }
int FrameProjectorPort::TrapA() { return m_flying ? m_copy.trapA : m_frame.Cycle().trapA; }
int FrameProjectorPort::TrapB() { return m_flying ? m_copy.trapB : m_frame.Cycle().trapB; }

int FrameProjectorPort::LiveClayType(int trap) {
  const LayoutTrap* record = m_frame.Layout().GetTrap(trap);
  // A rabbit trap rolls a round clay.
  return record != nullptr && record->kind == layout::kRabbitTrap ? 2 : 1;
}

int FrameProjectorPort::ClayType(int trap) {
  if (m_flying && trap > 0 && trap == m_copy.trapA) return m_copy.clayType[0];
  if (m_flying && trap > 0 && trap == m_copy.trapB) return m_copy.clayType[1];
  return LiveClayType(trap);
}

const LayoutStand* FrameProjectorPort::Stand() {
  const LayoutStand* stand = m_frame.Layout().GetTargetStand(m_frame.Cycle().currentTarget);
  return stand != nullptr ? stand : m_frame.Layout().GetStand(m_frame.Cycle().currentStation);
}

bool FrameProjectorPort::CurrentStation(double position[3]) {
  if (m_flying) {
    for (int i = 0; i < 3; ++i) position[i] = m_copy.station[i];
    return m_copy.hasStation;
  }
  const LayoutStand* stand = Stand();
  if (stand == nullptr) return false;
  position[0] = stand->x;
  position[1] = stand->y;
  position[2] = stand->z;
  return true;
}

double FrameProjectorPort::StationHeading() {
  if (m_flying) return m_copy.heading;
  const LayoutStand* stand = Stand();
  return stand != nullptr ? stand->direction : 0.0;
}

std::uint16_t FrameProjectorPort::Project(int trap, ProjectRecord& record) {
  const std::uint16_t error = m_frame.Project(trap, record);
  // On a plinking layout the targets stand together, seen by one shooter, but only the current
  // target's trap is launched: the others' places are projected through its view (the engine
  // answers nothing for a trap that has not been launched).
  const int launched = TrapA();
  const bool plinking = m_flying ? m_copy.plinking : (m_frame.Layout().DisciplineFlags() & kPlinkingLayoutFlags) != 0;
  if (error == vk::kUnlaunchedTrap && plinking && launched > 0 && launched != trap)
    return m_frame.Project(launched, record);
  return error;
}

void FrameProjectorPort::DisplayOffsets(float& horizontal, float& wall) {
  if (m_flying) {
    horizontal = m_copy.horizontal;
    wall = m_copy.wall;
    return;
  }
  m_frame.DisplayOffsets(horizontal, wall);
}

float FrameProjectorPort::SlotDuration(int slot) { return m_frame.FlightTime(slot); }

int FrameProjectorPort::ProjectionMode() { return m_frame.Layout().GetProjectionValue(0); }

bool FrameProjectorPort::SimulatorOpen() { return m_frame.SimulatorOpen(); }

int FrameProjectorPort::CountTraps() { return m_frame.Layout().GetTrapCount(); }

bool FrameProjectorPort::TrapPosition(int index, double position[3]) {
  const LayoutTrap* trap = m_frame.Layout().GetTrap(index + 1);
  if (trap == nullptr) return false;
  position[0] = trap->x;
  position[1] = trap->y;
  position[2] = trap->z;
  return true;
}

int FrameProjectorPort::CountPanels() { return m_frame.Layout().CountDrawItems(); }

const ProjectorPanel* FrameProjectorPort::Panel(int index) {
  return dynamic_cast<const ProjectorPanel*>(m_frame.Layout().GetDrawItem(index));
}

int FrameProjectorPort::HitZoneMode() { return gameHitZoneMode; }
int FrameProjectorPort::PracticeTarget() { return practiceTarget; }
int FrameProjectorPort::SizeMode() { return gameSizeMode; }

std::vector<TargetStateRow>* FrameProjectorPort::GameTargetStates() {
  // Only targets that stand on the wall (popup, static or light layouts) keep states here.
  constexpr int kTargetsOnWall = layout::kPopup | layout::kStatic | layout::kLight;
  if ((m_frame.Layout().DisciplineFlags() & kTargetsOnWall) == 0 || m_frame.Cycle().roundOrder == nullptr)
    return nullptr;
  return &m_frame.Cycle().roundOrder->GetTargetStates(m_frame.Layout());
}

std::uint16_t FrameProjectorPort::ClayPositionEx(int trap, ClayPositionRecordEx& record) {
  return m_frame.ClayPositionEx(trap, record);
}

CGameTarget* FrameProjectorPort::GameTargetOf(int index) {
  if (m_flying) return m_copy.games[index == 1 ? 1 : 0];
  GameRule* rule = index == 1 ? m_frame.Cycle().gameTargetB : m_frame.Cycle().gameTargetA;
  return rule != nullptr ? rule->AsGameTarget() : nullptr;
}

bool FrameProjectorPort::HasGameTargets() { return GameTargetOf(0) != nullptr || GameTargetOf(1) != nullptr; }

bool FrameProjectorPort::GameTargetFalling(int index) {
  const CGameTarget* target = GameTargetOf(index);
  return target != nullptr && target->GetFallStart() > 0 && !(target->GetLandingTime() > 0);
}

bool FrameProjectorPort::StepGameTarget(int index, double seconds, const ProjectorAimRecord* aim, int dx, int dy,
                                        bool& falling, bool& finished) {
  CGameTarget* target = GameTargetOf(index);
  if (target == nullptr) return false;
  target->SetFlightTime(seconds);
  if (CProjectorView* view = m_animatedView.load()) {
    const int trap = index == 1 ? TrapB() : TrapA();
    view->DrawGameTargetStep(nullptr, trap, index, target, nullptr, aim, dx, dy);
  }
  falling = target->GetFallStart() > 0 && !(target->GetLandingTime() > 0);
  finished = !falling && (target->HasStarted() || target->GetLandingTime() > 0);
  return true;
}

bool FrameProjectorPort::HitGameTarget(int index, int trap, float hitSeconds, const ShotRecord* shot,
                                       std::uint16_t& error) {
  return m_frame.ProjectorLaunch().HitGameTarget(index, trap, hitSeconds, shot, error);
}

void FrameProjectorPort::EndGameTargets(unsigned finishedMask) {
  m_frame.ProjectorLaunch().EndGameTargets(finishedMask);
}

bool FrameProjectorPort::AimPoint(int trap, int barrel, double seconds, const float* position,
                                  ProjectorAimRecord& aim) {
  const FlightGun live = m_flying ? FlightGun() : FlightGun::Of(m_frame.CurrentGun());
  return m_frame.ProjectorLaunch().AimPoint(m_flying ? m_copy.gun : live, trap, barrel, seconds, position, aim);
}

int FrameProjectorPort::TargetKind() { return m_flying ? m_copy.kind : m_frame.Cycle().targetKind; }

// The layout's discipline flags: a skeet layout's shots blink (0x1000), the targets of a popup,
// static or light layout stand still (0x7000000: no animation).
unsigned FrameProjectorPort::DisplayFlags() {
  if (m_flying) return m_copy.displayFlags;
  return static_cast<unsigned>(m_frame.Layout().DisciplineFlags());
}

void FrameProjectorPort::EndTarget() { m_frame.EndTarget(-1); }

// ---- the trap houses ------------------------------------------------------------------------------

bool FrameProjectorPort::HasScoringRules() { return m_frame.Layout().HasScoringRules(); }
int FrameProjectorPort::TrapHouseOption() { return m_frame.Layout().GetProjectionValue(1); }
bool FrameProjectorPort::SuppressTrapStands() { return (m_frame.Layout().GetProjectionValue(2) & 1) != 0; }

int FrameProjectorPort::StationNumber() {
  const LayoutTarget* target = m_frame.Layout().GetTarget(m_frame.Cycle().currentTarget);
  return target != nullptr ? target->stand : m_frame.Cycle().currentStation;
}

bool FrameProjectorPort::LaunchesRabbits(int trap) { return m_frame.Layout().IsRabbitTarget(trap); }

bool FrameProjectorPort::ClayStart(int trap, float position[3]) {
  const LayoutTrap* record = m_frame.Layout().GetTrap(trap);
  if (record == nullptr) return false;
  position[0] = static_cast<float>(record->x);
  position[1] = static_cast<float>(record->y);
  position[2] = static_cast<float>(record->z);
  return true;
}

bool FrameProjectorPort::TowerPole(float position[3]) {
  const LayoutObject* pole = m_frame.Layout().FindObject(L'S');
  if (pole == nullptr) return false;
  for (int i = 0; i < 3; ++i) position[i] = static_cast<float>(pole->position[i]);
  return true;
}

bool FrameProjectorPort::HasGameTraps() { return m_frame.Layout().GetTrapImageCount() > 0; }

bool FrameProjectorPort::GameTrap(int trap, CString& picture, double& size) {
  const LayoutTrapImage* image = m_frame.Layout().FindHitZone(trap);
  if (image == nullptr) return false;
  picture = image->fileName;
  size = image->secondValue;
  return true;
}

// ---- the gun-motion recording on the projector ---------------------------------------------------

int RecordingOnProjector::Kind() { return m_recording.Kind(); }

int RecordingOnProjector::SampleCount() {
  const int base = m_recording.SteadyStart() >= 0 ? m_recording.SteadyStart() : 0;
  return std::max(m_recording.FrameCount() - base, 0);
}

bool RecordingOnProjector::Sample(int i, ProjectorTraceSample& out) {
  RovAzovezFrame frame{};
  float direction[3] = {};
  if (m_recording.GetFrame(&frame, i) == nullptr || m_recording.AimPoint(&frame, 0, direction) == nullptr) return false;
  out.time = frame.time;
  out.mode = frame.mode;
  out.marker = frame.shot;
  out.a = frame.aim[0];
  out.b = frame.aim[2];
  for (int axis = 0; axis < 3; ++axis) out.direction[axis] = direction[axis];
  return true;
}

int RecordingOnProjector::ShotCount() { return m_recording.ShotCount(); }

bool RecordingOnProjector::Shot(int i, double& time, double position[3]) {
  RovAzovezShotEntry shot{};
  if (m_recording.GetPoint(&shot, i) == nullptr) return false;
  time = shot.time;
  float point[3];
  std::memcpy(point, shot.point, sizeof point);  // the entry is packed
  for (int axis = 0; axis < 3; ++axis) position[axis] = point[axis];
  return true;
}

double RecordingOnProjector::Heading() { return m_recording.HeadingOffset(); }

float* RecordingOnProjector::AllocTracePoints(const void* key, int n) { return m_recording.AllocSlotPoints2(key, n); }
float* RecordingOnProjector::TracePoints(const void* key) { return m_recording.GetSlotPoints2(key); }

float* RecordingOnProjector::AllocPathPoints(const void* key, int slot, int n) {
  return m_recording.AllocSlotPoints3(key, slot, n);
}

float* RecordingOnProjector::PathPoints(const void* key, int slot, int& count) {
  count = m_recording.GetSlotPoints3Count(key, slot);
  return m_recording.GetSlotPoints3(key, slot);
}

bool RecordingOnProjector::StoreClays(const void* key, const ProjectorClayPositions& clays) {
  RovAzovezSlotValues values;
  values.value = static_cast<std::int32_t>(clays.shown);
  std::int32_t* rects[2] = {values.rect, values.rect2};
  for (int i = 0; i < 2; ++i) {
    rects[i][0] = clays.start[i][0];
    rects[i][1] = clays.start[i][1];
    rects[i][2] = clays.end[i][0];
    rects[i][3] = clays.end[i][1];
    values.point[i] = clays.size[i];
  }
  return m_recording.SetSlotValues(key, values);
}

bool RecordingOnProjector::LoadClays(const void* key, ProjectorClayPositions& clays) {
  RovAzovezSlotValues values;
  if (!m_recording.GetSlotValues(key, &values)) return false;
  clays.shown = static_cast<unsigned>(values.value);
  const std::int32_t* rects[2] = {values.rect, values.rect2};
  for (int i = 0; i < 2; ++i) {
    clays.start[i][0] = rects[i][0];
    clays.start[i][1] = rects[i][1];
    clays.end[i][0] = rects[i][2];
    clays.end[i][1] = rects[i][3];
    clays.size[i] = values.point[i];
  }
  return true;
}
