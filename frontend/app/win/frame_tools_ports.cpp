/*
 * Answers the target tools panel and the test-plate form from the main frame's state and passes
 * their commands to the frame, the main view and the unit. The panel's port reads the cycle,
 * layout and user afresh on each call and keeps no state of its own. The test plate's port does
 * keep some: TakeSimulatorEvents saves the event window and the simulator angle, and
 * GiveBackSimulatorEvents puts them back, so the two belong in a pair. A plate shot arrives as a
 * posted message, is copied out by CopyShotRecord, and its bytes can then be drawn by DrawPattern.
 */
#include "app/win/frame_tools_ports.h"

#include <cstring>

#include "app/current_objects.h"
#include "app/main_form_core.h"
#include "app/win/main_frame.h"
#include "data/hold_points.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "simulator/sim_events.h"

namespace {

// The unit's test target (VKSimPlay: flags 0 and 1, every event, speed 1.0, step 20).
constexpr std::uint32_t kPlatePlayMode = 0;
constexpr std::uint32_t kPlatePlayArm = 1;
constexpr std::uint16_t kPlatePlayEvents = 63;
constexpr float kPlatePlaySpeed = 1.0f;
constexpr float kPlatePlayStep = 20.0f;
constexpr int kPlateResultMessage = 427;
constexpr unsigned kPlateResultFlags = 0x10021;
constexpr int kPlateShotView = 1;

}  // namespace

// ---- the target tools panel -------------------------------------------------------------------

int FrameToolsPanelPort::TrapA() { return m_frame.CycleState().trapA; }
int FrameToolsPanelPort::TrapB() { return m_frame.CycleState().trapB; }
bool FrameToolsPanelPort::Metric() { return m_frame.App().ImperialMeasures == 0; }
int FrameToolsPanelPort::CurrentStation() { return m_frame.CycleState().currentStation; }
void FrameToolsPanelPort::EnterStopMotion() { m_mainForm.EnterStopMotion(); }

bool FrameToolsPanelPort::ShowStopMotion(int position, int mode, float time[2], float distance[2]) {
  // The frame's own table of the frozen clays: asked without an output record, the laser mode
  // still points the unit's heads at them.
  if (!m_frame.StopMotionPart().ShowStopMotion(position, nullptr, mode)) return false;
  // Entries 0 and 1 are the two frozen clays of the pair. Both arrays need room for two values,
  // and they are left untouched when the freeze above fails.
  for (int i = 0; i < 2; ++i) {
    const ClayPositionRecord& clay = m_frame.StopMotionPart().FrozenClay(i).position;
    time[i] = clay.time;
    distance[i] = clay.horizontal;
  }
  return true;
}

// Returns the engine's own code, with the record filled in place; the caller has to test the code
// before it reads the record.
int FrameToolsPanelPort::GetClayPositionEx(int trap, ClayPositionRecordEx& record) {
  return m_windows.views.mainView.Engine().GetClayPositionEx(static_cast<std::uint32_t>(trap), &record);
}

double FrameToolsPanelPort::LongestFlightTime() { return m_windows.views.mainView.GetMaxViewAngle(); }

void FrameToolsPanelPort::SetFormStopMotion(int position) {
  if (m_windows.mainForm.m_hWnd) m_windows.mainForm.ShowStopMotionPosition(position);
}

// The trap a coaching page chose for the stop motion: the panel's own slider shows both again.
void FrameToolsPanelPort::ClearStopMotionOverride() { m_frame.StopMotionPart().ShowBothPatterns(); }

void FrameToolsPanelPort::SetStationAngle(int degrees) { m_frame.SetStationAngle(degrees); }
void FrameToolsPanelPort::SaveViewAngle(int station, int angle) {
  m_frame.TargetCyclePart().SetTargetViewAngle(station, angle);
}
int FrameToolsPanelPort::TargetViewAngle() { return m_frame.GetTargetViewAngle(); }

double FrameToolsPanelPort::ReadHoldPoint(int station, int head) {
  // Hold points belong to a user, so with nobody chosen there is none to read, and -1.0 says so.
  if (m_frame.CurrentUser() == nullptr) return -1.0;
  return ReadHoldPointSetting(m_frame.CurrentLayout(), station, head, *m_frame.CurrentUser());
}

void FrameToolsPanelPort::WriteHoldPoint(int station, int head, double value) {
  // Without a user the value is dropped silently, the counterpart of the -1.0 that ReadHoldPoint
  // returns.
  if (m_frame.CurrentUser() != nullptr)
    WriteHoldPointSetting(*m_frame.GetLayout(), station, head, *m_frame.CurrentUser(), value);
}

bool FrameToolsPanelPort::ProjectorInUse() {
  const CProjectorViewWindow* projector = m_windows.projectorView.get();
  // A projector window that exists but is hidden does not count as in use.
  if (projector == nullptr || !projector->m_hWnd || !::IsWindowVisible(projector->m_hWnd)) return false;
  // While the simulator is not ready, a visible window is enough. Once it is ready, the display
  // setting decides as well: with ProjectionDisplay 0 the answer is false, with 1 it is true.
  return !SimulatorReady() || m_frame.App().ProjectionDisplay != 0;
}

bool FrameToolsPanelPort::SimulatorReady() { return m_frame.SessionWindow().IsSimulatorReady(false); }
unsigned FrameToolsPanelPort::ProjDisplayOptions() { return m_frame.App().ProjDisplayOptions; }

void FrameToolsPanelPort::EndShotTest() {
  // The pattern test ends whether or not the main form has a window; only the form's reset depends
  // on it.
  m_frame.ShotTestPart().EndPatternTest();
  if (m_windows.mainForm.m_hWnd) m_windows.mainForm.ResetStopMotion();
}

CString FrameToolsPanelPort::RootText(int number) { return RootMessageSection.GetText(static_cast<UINT>(number)); }

// ---- the test-plate form ------------------------------------------------------------------------

bool FrameTestPlatePort::Metric() { return m_frame.App().ImperialMeasures == 0; }
bool FrameTestPlatePort::TestPlateOn() { return m_frame.TestPlateOn(); }

void FrameTestPlatePort::MovePlate(double platePosition) {
  // The layout gets the new position before the current target is selected again, so that the
  // selection works from the moved plate. Swapped, it would still see the old position.
  m_frame.GetLayout()->SetPlatePosition(platePosition);
  m_frame.SelectTarget(m_frame.CycleState().currentTarget, 0);
  CVKGraphView& view = m_frame.MainView();
  // The move itself is already done here; without a view window just the camera and the repaint
  // are left out.
  if (!view.m_hWnd) return;
  view.SetView();
  view.SetCameraToStand(m_frame.GetLayout(), 0, 0, m_frame.CurrentUser(), 0);
  view.Invalidate();
}

bool FrameTestPlatePort::SimulatorReady() { return m_frame.SessionWindow().IsSimulatorReady(false); }
void FrameTestPlatePort::SetStatusMessage(int number) { m_frame.WindowOps().SetStatusMessage(number); }
void FrameTestPlatePort::StopTarget() { m_frame.MainView().SimStop(-1); }
void FrameTestPlatePort::SendSimValues() { m_frame.MainView().Engine().SetSimValues(false); }

void FrameTestPlatePort::ShotParameterRecord(const CGunDetails& gun, int barrel,
                                             std::uint8_t (&record)[kTestPlateRecordSize]) {
  // The form's buffer and the engine's record are sized by two separate constants. If one changes
  // alone, the build stops here rather than the engine reading past the buffer.
  static_assert(kTestPlateRecordSize == kShotParameterRecordSize, "the engine's shot-parameter record");
  WriteTestPlateRecord(record, gun, barrel, m_frame.App());
}

void FrameTestPlatePort::PlayTestTarget(const std::uint8_t (&record)[kTestPlateRecordSize]) {
  const int error =
      m_frame.MainView().SimPlay(m_frame.CycleState().trapA, m_frame.CycleState().trapB, kPlatePlayMode, kPlatePlayArm,
                                 kPlatePlayEvents, kPlatePlaySpeed, kPlatePlayStep, record, true);
  // The caller gets no return value, so a failed start shows up only in this report.
  if (error != 0) m_frame.MainView().ReportEngineError(error, L"LaunchTestTarget - SimPlay");
}

int FrameTestPlatePort::Launch() { return m_frame.MainView().SimLaunch(); }

void FrameTestPlatePort::SetTimer(unsigned id, unsigned milliseconds) {
  // The timer belongs to the form's window, so its ticks arrive there; without that window none is
  // started.
  if (m_frame.testPlateForm.m_hWnd) m_frame.testPlateForm.SetTimer(id, milliseconds);
}

void FrameTestPlatePort::KillTimer(unsigned id) {
  if (m_frame.testPlateForm.m_hWnd) m_frame.testPlateForm.KillTimer(id);
}

void FrameTestPlatePort::SetMainViewStatus(const CString& text) {
  // An empty text removes the status line instead of showing a blank one.
  if (text.IsEmpty())
    m_frame.MainView().ClearStatusText();
  else
    m_frame.MainView().SetStatusText(text.GetString());
}

void FrameTestPlatePort::RepaintMainView() {
  CVKGraphView& view = m_frame.MainView();
  // RDW_UPDATENOW paints before the call returns, whereas Invalidate alone would leave the
  // painting to a later message.
  if (view.m_hWnd) view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void FrameTestPlatePort::PlayShotSound() { m_frame.m_shotPorts.PlayShotSound(0); }

// Takes the whole posted slot, not a bare shot: the shot's bytes begin at kSlotShotOffset, and the
// buffer must hold kShotRecordBasicSize bytes from there. They are copied into a zeroed record, so
// any fields beyond the basic part are 0.
void FrameTestPlatePort::DrawPattern(const std::uint8_t* shotRecord) {
  ShotRecord block;
  std::memset(static_cast<void*>(&block), 0, sizeof block);
  std::memcpy(static_cast<void*>(&block), shotRecord + kSlotShotOffset, kShotRecordBasicSize);
  FrameShotTests& shots = m_frame.m_shotTestPort;
  // The main view is made current before the engine computes and draws in it. Drawing and result
  // follow only on code 0, since block would otherwise hold no computed shot.
  shots.SetMainView();
  const int error = shots.Shot(kPlateShotView, block);
  if (error != 0) {
    m_frame.MainView().ReportEngineError(error, L"TestPlate - VKShot");
    return;
  }
  shots.DrawShotObjects(block);
  shots.ShowResult(m_frame.CycleState().trapA, block, kPlateResultMessage, kPlateResultFlags);
  m_frame.MainView().SetOverlayMode(1, true);
}

void FrameTestPlatePort::ShowStaticTarget() {
  // Position and reference stay zero, as only the laser mode, head and options are set.
  SimTargetRecord target{};
  target.laserMode = 1;
  target.head = 1;
  target.options = 1;
  m_frame.MainView().SimTarget(&target);
}

void FrameTestPlatePort::SimulateShot(CGunDetails& gun, int barrel) {
  m_frame.ShotTestPart().SimulateShot(&gun, barrel, -1, 0);
}
void FrameTestPlatePort::SimulateAllPlates(CGunDetails& gun, int barrel) {
  m_frame.ShotTestPart().SimulateShotsAtAllTargets(&gun, barrel);
}

void FrameTestPlatePort::CloseTestPlate() {
  // The plate's mode off: the previous layout and the main form back in the form pane.
  if (m_frame.TestPlateOn()) m_frame.OnTestPlate();
  RepaintMainView();
}

void FrameTestPlatePort::AlignMuzzle() { m_frame.OnAlignMuzzle(); }

// The frame's own user and gun commands, each behind its password question.
bool FrameTestPlatePort::RunUserCommand(int control) {
  switch (control) {
    case kPlateAddUser:
      m_frame.OnAddUser();
      break;
    case kPlateEditUser:
      m_frame.OnManageUsers(true);
      break;
    case kPlateAddGun:
      m_frame.OnAddGun(gun::kShotgun);
      break;
    case kPlateEditGun:
      m_frame.OnEditGun();
      break;
    default:
      // Tells the caller that the control is none of the four; true says the command was run, not
      // that the user completed it.
      return false;
  }
  return true;
}

CString FrameTestPlatePort::RootMessage(int number, std::initializer_list<CString> items) {
  int i = 1;
  // Items are numbered from 1 in the order given, so {a, b} sets items 1 and 2. They are set in
  // the shared root section, so the text has to be fetched before other code sets the same
  // numbers.
  for (const CString& item : items) RootMessageSection.SetStringItem(i++, item.GetString());
  return RootMessageSection.GetTextWithItems(static_cast<UINT>(number));
}

void FrameTestPlatePort::TakeSimulatorEvents(HWND window) {
  // Only the first take saves. A repeated one would otherwise record the form's own window as the
  // earlier receiver, and giving back would then return the events to the form. The new window is
  // still set each time.
  if (!m_saved) {
    m_savedEventWindow = SimEventState::Instance().EventWindow();
    m_savedSimAngle = m_frame.CurrentLayout().GetSimulatorAngle();
    m_saved = true;
  }
  SimEventState::Instance().SetEventWindow(window);
}

void FrameTestPlatePort::GiveBackSimulatorEvents() {
  // Without an earlier take there is nothing saved, and the defaults of null and 0 must not be
  // written into the event state and the layout.
  if (!m_saved) return;
  SimEventState::Instance().SetEventWindow(m_savedEventWindow);
  m_frame.GetLayout()->SetSimulatorAngle(m_savedSimAngle);
  // Clearing the mark makes a second give-back harmless and lets the next take save afresh.
  m_saved = false;
}

bool FrameTestPlatePort::CopyShotRecord(LPARAM posted, std::uint8_t (&record)[460]) {
  SimShotSlot slot{};
  // On false the record is untouched, so the caller must not use its bytes.
  if (!SimEventState::Instance().CopyPosted(posted, slot)) return false;
  // Both sides have to be 460 bytes, as the copy below takes its length from the destination.
  static_assert(sizeof slot.bytes == sizeof record, "the posted shot record");
  std::memcpy(record, slot.bytes, sizeof record);
  return true;
}

CUserDetailsArray* FrameTestPlatePort::Users() { return m_frame.App().users.get(); }
CUserDetails* FrameTestPlatePort::CurrentUser() { return m_frame.CurrentUser(); }
CGunDetails* FrameTestPlatePort::CurrentGun() { return m_frame.CurrentGun(); }
CString FrameTestPlatePort::InstallFilePath(const wchar_t* name) { return m_frame.App().InstallFilePath(name); }
