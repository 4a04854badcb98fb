/*
 * Answers the projector's questions from the frame's layout, target cycle, engine and application
 * data, and presents a gun-motion recording in the projector's own types. BeginFlight gathers what
 * one animation needs into a FlightCopy and gives it to a FrameFlight, so a change of target or
 * station does not disturb a flight under way. Projection, clay positions and aim points still go
 * to the live frame during the flight. The game targets and the view are held as plain pointers,
 * so they and the frame must outlive the flight.
 */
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

namespace {

// What a flight's animation reads of the frame, copied when the flight begins.
struct FlightCopy {
  // Trap numbers start at 1, and 0 stands for no trap. Index 0 of the arrays below belongs to trap
  // A and index 1 to trap B.
  int trapA = 0, trapB = 0;
  int clayType[2] = {};
  double eyeHeight = 0;
  bool hasStation = false;
  double station[3] = {};
  float horizontal = 0, wall = 0;
  double ceiling = 0;
  bool plinking = false;
  // These point at the frame's own targets rather than copies, so stepping a flight changes the
  // state the frame sees.
  CGameTarget* games[2] = {};
  FlightGun gun;
  CProjectorView* view = nullptr;  // the projector window's, which the game targets' steps draw into
};

// A rabbit trap rolls a round clay.
int ClayTypeOf(const LayoutTrap* record) { return record != nullptr && record->kind == layout::kRabbitTrap ? 2 : 1; }

// On a plinking layout the targets stand together, seen by one shooter, but only the current
// target's trap is launched: the others' places are projected through its view (the engine
// answers nothing for a trap that has not been launched).
std::uint16_t ProjectThroughLaunched(FrameForProjector& frame, int trap, int launched, bool plinking,
                                     ProjectRecord& record) {
  // The trap's own projection is tried first, and only the unlaunched answer leads to a second
  // try. With trap 3 launched, a request for trap 5 that gets this answer is repeated through trap
  // 3. Any other error is returned as it is, and so is this one when no trap is launched or the
  // request was already for the launched trap.
  const std::uint16_t error = frame.Project(trap, record);
  if (error == vk::kUnlaunchedTrap && plinking && launched > 0 && launched != trap)
    return frame.Project(launched, record);
  return error;
}

// The flight as its loop reads it: the copy alone, and the engine.
class FrameFlight final : public ProjectorFlight {
 public:
  FrameFlight(const FlightCopy& copy, FrameForProjector& frame) : m_copy(copy), m_frame(frame) {}

  double EyeHeight() override { return m_copy.eyeHeight; }
  int ClayType(int trap) override {
    // The test for a positive number keeps trap 0 from matching an empty slot. With trap A 4 and
    // trap B 0, trap 4 gets the first type and trap 0 falls through to 1. If both slots hold the
    // same trap, the first one answers.
    if (trap > 0 && trap == m_copy.trapA) return m_copy.clayType[0];
    if (trap > 0 && trap == m_copy.trapB) return m_copy.clayType[1];
    return 1;  // the flight flies no other trap
  }
  bool CurrentStation(double position[3]) override {
    // The position is written even when there is no station; it then holds the zeros the copy
    // began with, so the return value must be checked.
    for (int i = 0; i < 3; ++i) position[i] = m_copy.station[i];
    return m_copy.hasStation;
  }
  std::uint16_t Project(int trap, ProjectRecord& record) override {
    // The launched trap comes from the copy, so the fallback stays with this flight's trap A after
    // the cycle has moved on.
    return ProjectThroughLaunched(m_frame, trap, m_copy.trapA, m_copy.plinking, record);
  }
  void DisplayOffsets(float& horizontal, float& wall) override {
    horizontal = m_copy.horizontal;
    wall = m_copy.wall;
  }
  double CeilingAboveShooter() override { return m_copy.ceiling; }
  std::uint16_t ClayPositionEx(int trap, ClayPositionRecordEx& record) override {
    return m_frame.ClayPositionEx(trap, record);
  }
  bool AimPoint(int trap, int barrel, double seconds, const float* position, ProjectorAimRecord& aim) override {
    // The flight passes itself along, so the aim computation can ask it for the copied values
    // instead of the frame's current ones.
    return m_frame.ProjectorLaunch().AimPoint(m_copy.gun, *this, trap, barrel, seconds, position, aim);
  }
  bool GameTargetFalling(int index) override {
    const CGameTarget* target = Bird(index);
    return target != nullptr && target->IsFalling();
  }
  bool StepGameTarget(int index, double seconds, const ProjectorAimRecord* aim, int dx, int dy, bool& falling,
                      bool& finished) override {
    CGameTarget* target = Bird(index);
    if (target == nullptr) return false;
    // The time is set before drawing and before the falling state is read, so that both belong to
    // this step.
    target->SetFlightTime(seconds);
    // Without a projector view the drawing is skipped, but the target still advances and its state
    // is still reported.
    if (m_copy.view != nullptr)
      m_copy.view->DrawGameTargetStep(nullptr, index == 1 ? m_copy.trapB : m_copy.trapA, index, target, nullptr, aim,
                                      dx, dy);
    falling = target->IsFalling();
    // A falling bird is never finished. One that is not falling is finished once it has started or
    // has a landing time above 0; with neither, it is still waiting and the flight goes on.
    finished = !falling && (target->HasStarted() || target->GetLandingTime() > 0);
    return true;
  }

 private:
  // Any index other than 1 means the first bird, the same rule GameTargetOf follows.
  CGameTarget* Bird(int index) const { return m_copy.games[index == 1 ? 1 : 0]; }
  const FlightCopy m_copy;
  FrameForProjector& m_frame;
};

}  // namespace

std::unique_ptr<ProjectorFlight> FrameProjectorPort::BeginFlight() {
  // The traps are read first because the clay types are looked up by the copied numbers, which
  // keeps each type matched to its trap. The values come through the port's own methods, so a
  // flight starts with the same answers the port gives at that moment.
  FlightCopy copy;
  copy.trapA = TrapA();
  copy.trapB = TrapB();
  copy.clayType[0] = ClayType(copy.trapA);
  copy.clayType[1] = ClayType(copy.trapB);
  copy.eyeHeight = EyeHeight();
  copy.hasStation = CurrentStation(copy.station);
  DisplayOffsets(copy.horizontal, copy.wall);
  copy.ceiling = CeilingAboveShooter();
  copy.plinking = (m_frame.Layout().DisciplineFlags() & kPlinkingLayoutFlags) != 0;
  for (int i = 0; i < 2; ++i) {
    copy.games[i] = GameTargetOf(i);
    // A bird hit on its last flight flies this one afresh.
    if (copy.games[i] != nullptr) copy.games[i]->ResetFlightTime();
  }
  copy.gun = FlightGun::Of(m_frame.CurrentGun());
  // The view is loaded once, so every step of the flight draws into the same one even if the
  // member changes meanwhile.
  copy.view = m_animatedView.load();
  return std::make_unique<FrameFlight>(copy, m_frame);
}

double FrameProjectorPort::EyeHeight() {
  // The current shooter's own eye height wins; the application's shooter height serves only when
  // no shooter is chosen.
  return m_frame.CurrentUser() != nullptr ? m_frame.CurrentUser()->GetEyeHeight(false) : m_app.ShooterHeight;
}

int FrameProjectorPort::CurrentTarget() { return m_frame.Cycle().currentTarget; }
int FrameProjectorPort::TrapA() { return m_frame.Cycle().trapA; }
int FrameProjectorPort::TrapB() { return m_frame.Cycle().trapB; }

int FrameProjectorPort::ClayType(int trap) { return ClayTypeOf(m_frame.Layout().GetTrap(trap)); }

const LayoutStand* FrameProjectorPort::Stand() {
  // The stand of the current target comes first. The cycle's current station is used only when the
  // layout has no stand for that target, so the result is null only if both lookups fail.
  const LayoutStand* stand = m_frame.Layout().GetTargetStand(m_frame.Cycle().currentTarget);
  return stand != nullptr ? stand : m_frame.Layout().GetStand(m_frame.Cycle().currentStation);
}

bool FrameProjectorPort::CurrentStation(double position[3]) {
  const LayoutStand* stand = Stand();
  // Unlike the flight's version, this leaves position untouched when there is no stand.
  if (stand == nullptr) return false;
  position[0] = stand->x;
  position[1] = stand->y;
  position[2] = stand->z;
  return true;
}

double FrameProjectorPort::StationHeading() {
  const LayoutStand* stand = Stand();
  return stand != nullptr ? stand->direction : 0.0;
}

std::uint16_t FrameProjectorPort::Project(int trap, ProjectRecord& record) {
  const bool plinking = (m_frame.Layout().DisciplineFlags() & kPlinkingLayoutFlags) != 0;
  return ProjectThroughLaunched(m_frame, trap, TrapA(), plinking, record);
}

void FrameProjectorPort::DisplayOffsets(float& horizontal, float& wall) { m_frame.DisplayOffsets(horizontal, wall); }

double FrameProjectorPort::CeilingAboveShooter() {
  // The result is negative when the shooter height exceeds the ceiling height; a ceiling of 2.5
  // and a shooter of 1.75 give 0.75.
  return static_cast<double>(m_app.CeilingHeight) - static_cast<double>(m_app.ShooterHeight);
}

float FrameProjectorPort::SlotDuration(int slot) { return m_frame.FlightTime(slot); }

int FrameProjectorPort::ProjectionMode() { return m_frame.Layout().GetProjectionValue(0); }

bool FrameProjectorPort::SimulatorOpen() { return m_frame.SimulatorOpen(); }

int FrameProjectorPort::CountTraps() { return m_frame.Layout().GetTrapCount(); }

bool FrameProjectorPort::TrapPosition(int index, double position[3]) {
  // The caller counts from 0 and the layout numbers traps from 1, so index 0 reads trap 1 and the
  // last valid index is CountTraps() - 1.
  const LayoutTrap* trap = m_frame.Layout().GetTrap(index + 1);
  if (trap == nullptr) return false;
  position[0] = trap->x;
  position[1] = trap->y;
  position[2] = trap->z;
  return true;
}

int FrameProjectorPort::CountPanels() { return m_frame.Layout().CountDrawItems(); }

const ProjectorPanel* FrameProjectorPort::Panel(int index) {
  // A draw item of another type gives null, although CountPanels counts it, so a loop over the
  // panels must allow for null entries.
  return dynamic_cast<const ProjectorPanel*>(m_frame.Layout().GetDrawItem(index));
}

std::vector<TargetStateRow>* FrameProjectorPort::GameTargetStates() {
  // Only targets that stand on the wall (popup, static or light layouts) keep states here.
  constexpr int kTargetsOnWall = layout::kPopup | layout::kStatic | layout::kLight;
  // One of the three flags is enough. A null answer means this layout keeps no states or no round
  // order exists, which differs from an empty list.
  if ((m_frame.Layout().DisciplineFlags() & kTargetsOnWall) == 0 || m_frame.Cycle().roundOrder == nullptr)
    return nullptr;
  // This is the address of the round order's own list, not a copy, so changes made through it
  // reach the round.
  return &m_frame.Cycle().roundOrder->GetTargetStates(m_frame.Layout());
}

std::uint16_t FrameProjectorPort::ClayPositionEx(int trap, ClayPositionRecordEx& record) {
  return m_frame.ClayPositionEx(trap, record);
}

CGameTarget* FrameProjectorPort::GameTargetOf(int index) {
  GameRule* rule = index == 1 ? m_frame.Cycle().gameTargetB : m_frame.Cycle().gameTargetA;
  return rule != nullptr ? rule->AsGameTarget() : nullptr;
}

bool FrameProjectorPort::HasGameTargets() { return GameTargetOf(0) != nullptr || GameTargetOf(1) != nullptr; }

bool FrameProjectorPort::HitGameTarget(int index, int trap, float hitSeconds, const ShotRecord* shot,
                                       std::uint16_t& error) {
  return m_frame.ProjectorLaunch().HitGameTarget(index, trap, hitSeconds, shot, error);
}

void FrameProjectorPort::EndGameTargets(unsigned finishedMask) {
  m_frame.ProjectorLaunch().EndGameTargets(finishedMask);
}

int FrameProjectorPort::TargetKind() { return m_frame.Cycle().targetKind; }

// The layout's discipline flags: a skeet layout's shots blink (0x1000), the targets of a popup,
// static or light layout stand still (0x7000000: no animation).
unsigned FrameProjectorPort::DisplayFlags() { return static_cast<unsigned>(m_frame.Layout().DisciplineFlags()); }

void FrameProjectorPort::EndTarget() { m_frame.EndTarget(-1); }

// ---- the trap houses ------------------------------------------------------------------------------

bool FrameProjectorPort::HasScoringRules() { return m_frame.Layout().HasScoringRules(); }
int FrameProjectorPort::TrapHouseOption() { return m_frame.Layout().GetProjectionValue(1); }
// Only bit 0 counts: a value of 3 suppresses the stands, a value of 2 does not.
bool FrameProjectorPort::SuppressTrapStands() { return (m_frame.Layout().GetProjectionValue(2) & 1) != 0; }

int FrameProjectorPort::StationNumber() {
  const LayoutTarget* target = m_frame.Layout().GetTarget(m_frame.Cycle().currentTarget);
  // The number is taken from the target record without looking up the stand itself, so it can be
  // given even where Stand() finds nothing.
  return target != nullptr ? target->stand : m_frame.Cycle().currentStation;
}

bool FrameProjectorPort::LaunchesRabbits(int trap) { return m_frame.Layout().IsRabbitTarget(trap); }

bool FrameProjectorPort::ClayStart(int trap, float position[3]) {
  // Here trap is the layout's own number, counted from 1, not the zero-based index that
  // TrapPosition takes.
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
  // When the trap has no image, picture and size keep the caller's values.
  if (image == nullptr) return false;
  picture = image->fileName;
  size = image->secondValue;
  return true;
}

// ---- the gun-motion recording on the projector ---------------------------------------------------

int RecordingOnProjector::Kind() { return m_recording.Kind(); }

int RecordingOnProjector::SampleCount() {
  // A negative steady start means none is known, and counting then begins at the first frame. With
  // 500 frames and a steady start of 120 the count is 380; a start beyond the last frame gives 0
  // rather than a negative count.
  const int base = m_recording.SteadyStart() >= 0 ? m_recording.SteadyStart() : 0;
  return std::max(m_recording.FrameCount() - base, 0);
}

bool RecordingOnProjector::Sample(int i, ProjectorTraceSample& out) {
  RovAzovezFrame frame{};
  float direction[3] = {};
  // The order matters: AimPoint works on the frame that GetFrame has just filled, and the short
  // circuit skips it when there is no such frame. On failure out is left unchanged.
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
  // A float inside a packed entry may be misaligned, so the bytes are copied to an aligned array
  // before they are widened to double.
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
  // The count is set whether or not the points pointer turns out to be null.
  count = m_recording.GetSlotPoints3Count(key, slot);
  return m_recording.GetSlotPoints3(key, slot);
}

bool RecordingOnProjector::StoreClays(const void* key, const ProjectorClayPositions& clays) {
  RovAzovezSlotValues values;
  values.value = static_cast<std::int32_t>(clays.shown);
  // Each clay has one rectangle, holding its start pair and then its end pair: a start of 10, 20
  // and an end of 30, 40 are stored as 10, 20, 30, 40. LoadClays reads the same order, so the two
  // methods must change together.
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
  // When nothing can be read for the key, clays is not touched, so the caller must not take its
  // contents as loaded.
  if (!m_recording.GetSlotValues(key, &values)) return false;
  // This reverses the cast in StoreClays, so the bits of shown come back unchanged.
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
