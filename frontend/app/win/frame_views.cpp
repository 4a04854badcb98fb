#include "app/win/frame_views.h"

#include <algorithm>

#include "data/world_definition.h"
#include "foundation/win/message_section.h"
#include "simulator/graph_view_rules.h"
#include "simulator/win/system_simulator_platform.h"

FrameViews::FrameViews(CAppData& app) : shotLog(app), m_app(&app), m_engine(app, SystemSimulatorPlatform::Instance()) {
  mainView.SetReplayLog(&shotLog);
}

SimOpenRecord& FrameViews::OpenRecordCopy() {
  static SimOpenRecord record{};
  return record;
}

int FrameViews::OpenSimulator(int flags) {
  const int result = m_engine.OpenSimulator(flags);
  OpenRecordCopy() = m_engine.OpenRecord();
  std::uint16_t status = 0;
  m_open = !(result & CVKGraphFunc::kOpenEndProgram) && m_engine.ReadUnitIdentity(&status, false);
  return result;
}

bool FrameViews::IsSimulatorOpen() { return m_open; }

void FrameViews::GetSetup() { m_engine.GetSetup(); }

int FrameViews::SaveCalibrationImage(bool force) { return m_engine.SaveCalibrationImage(force); }

// The simulator view has no window: the main view, whose binding reaches the same unit, runs the
// exercise (its end is posted to the frame).
void FrameViews::ExerciseServos(int mode, int timeout) {
  if (!m_open) return;
  mainView.ExerciseServos(mode, static_cast<unsigned>(timeout));
  ++servosExercised;
}

// The unit's calibration through the simulator view's binding; the engine's error is the frame's
// to act on (0, 53 and 54 go on to the environment, 140 to the version-3 one). The unit answers
// 53 while its link comes back from the calibration image's dump.
int FrameViews::ReadCalibration() {
  if (!m_open) return 0;
  const std::uint16_t error = m_engine.SimReadCalibration(nullptr, 0);
  if (error == 0) m_engine.SetSimValues(false);
  calibrationRead = error;
  return error;
}

void FrameViews::SetMainFrame(MainWindowServices* frame) {
  m_frame = frame;
  for (CVKGraphView* v : {&mainView, &secondView, &standView}) v->SetMainFrame(frame);
}

int FrameViews::SetEnvironment(View view, CGunDetails* gun, double eyeHeight) {
  if (CVKGraphView* v = ViewOf(view)) return v->SetEnvironment(gun, eyeHeight);
  if (!m_open) return 0;
  // The combined record gives the unit its calibration, but measures the room across from the
  // shooter; every later request (room stands, anchors, laser positions, the room plan) measures
  // it from the unit, as the room and shooter records do. Those follow, so the walls are where
  // the requests expect them when the unit does not stand in front of the shooter.
  if (int error = m_engine.Environment(&m_app->GetEnvironmentRecord(), m_app->targetTable)) return error;
  RoomRecord room{};
  m_app->GetRoomRecord(&room);
  if (int error = m_engine.SetRoom(&room)) return error;
  ShooterRecord shooter{};
  BarrelEntry barrels[4]{};
  m_app->GetShooterRecord(&shooter, barrels, 4);
  graph_view::ApplyGunToShooter(shooter, barrels, gun, 0, eyeHeight);
  return m_engine.SetShooter(&shooter, barrels);
}

// Flag 1: quiet, the caller reports a failure itself (one box, not two). The answer is kept for
// the test server's unit report.
int FrameViews::SetV3Environment(int flags) { return v3Environment = mainView.SetV3Environment((flags & 1) != 0); }

int FrameViews::ReadSimulatorCalibration() {
  int error = 0;
  return m_app->ReadSimulatorCalibration(m_engine, CAppData::kReadServoOffsets | CAppData::kReadOnly, &error);
}

bool FrameViews::LoadWorld(const CString& path, int flags) {
  // The layout reader and the engine must both take the file.
  CWorldDefinition layout(*m_app);
  if (layout.Load(path, 0) != CWorldDefinition::kLoadOk) return false;
  if (!mainView.LoadWorld(path, flags)) return false;
  loadedWorld = path;
  for (CVKGraphView* v : {&mainView, &secondView, &standView}) v->SetWorldExtent(layout);
  return true;
}

void FrameViews::Render(View view, int mode) {
  if (CVKGraphView* v = ViewOf(view); v && v->m_hWnd) v->Render(mode);
}

void FrameViews::RedrawShownViews() {
  for (CVKGraphView* v : {&mainView, &secondView})
    if (v->m_hWnd && v->IsWindowVisible()) v->Repaint();
}

void FrameViews::SetSceneTime() { mainView.SetNorthAndTime(); }

void FrameViews::SetStandView(View view) {
  if (CVKGraphView* v = ViewOf(view)) v->SetStandView();
}

void FrameViews::SetTitleText(View view, unsigned message, unsigned state) {
  if (CVKGraphView* v = ViewOf(view)) v->SetTitleText(RootMessageSection.GetText(message), static_cast<int>(state));
}

bool FrameViews::EvaluateLastShot(View view, unsigned flags, float pose[6]) {
  CVKGraphView* v = ViewOf(view);
  if (v == nullptr || !v->m_hWnd) return false;
  GraphShotResult result;
  const CWorldDefinition* layout = m_frame != nullptr ? m_frame->GetLayout() : nullptr;
  if (v->ProcessShot(layout, view == kSecondView ? 1 : 0, &result, flags) != 0) return false;
  const float evaluated[6] = {result.pattern[0], result.pattern[1], result.pattern[2],
                              result.values[0],  result.values[1],  result.values[2]};
  std::copy(evaluated, evaluated + 6, pose);
  return true;
}

void FrameViews::Look(View view, const float pose[6]) {
  if (CVKGraphView* v = ViewOf(view); v && v->m_hWnd) v->LookFrom(pose);
}

void FrameViews::ClearDisplayObjects() {
  for (CVKGraphView* v : {&mainView, &secondView}) v->Objects().DeleteAll();
}

void FrameViews::StartAimView() {
  if (mainView.m_hWnd && m_frame != nullptr) mainView.StartAimView(m_frame->GetLayout());
}

void FrameViews::ParkLasers() {
  if (m_open) mainView.ParkLasers();
}

void FrameViews::StopSimulatorAndClose(int code) {
  if (m_open) m_engine.SimStop(code);
  m_engine.CloseStream(0);
  m_engine.Close();
  m_open = false;
}

CVKGraphView* FrameViews::ViewOf(View view) {
  switch (view) {
    case kMainView:
      return &mainView;
    case kSecondView:
      return &secondView;
    case kStandView:
      return &standView;
    default:
      return nullptr;
  }
}

// ---- what the projector views read of the main 3D view ----------------------------------------

std::uint16_t FrameViews::Project(int trap, ProjectRecord& record) {
  if (!mainView.EngineLoaded()) return 13;
  return mainView.Engine().Project(static_cast<std::uint32_t>(trap), &record);
}

void FrameViews::DisplayOffsets(float& horizontal, float& wall) { mainView.GetViewSize(horizontal, wall); }

float FrameViews::FlightTime(int slot) { return mainView.GetViewAngle(slot); }

std::uint16_t FrameViews::ClayPositionEx(int trap, ClayPositionRecordEx& record) {
  if (!mainView.EngineLoaded()) return 4;
  return mainView.Engine().GetClayPositionEx(static_cast<std::uint32_t>(trap), &record);
}
