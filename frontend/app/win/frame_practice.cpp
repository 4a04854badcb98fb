#include "app/win/frame_practice.h"

#include <cstring>

#include "app/win/main_frame.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "simulator/sim_events.h"

namespace {

constexpr int kPracticeShootMessage = 20;
constexpr int kPracticeTitleMessage = 21;

}  // namespace

FramePractice::~FramePractice() {
  if (m_window && m_window->IsWindow()) m_window->DestroyWindow();
}

void FramePractice::Open(bool formPane) {
  CTargetPracticePanelForm& panel = m_frame.targetPracticePanel;
  if (!panel.m_hWnd) return;
  if (m_window && m_window->IsWindow()) {
    m_window->SetFocus();
    return;
  }
  if (!formPane) m_frame.ShowMainFormPanel(true);
  panel.SetHost(this);
  m_frame.sessionWindow.ShowSessionPanel(panel.m_hWnd);
  m_window = std::make_unique<CTargetPracticeDlg>(m_frame.App(), *this, panel, m_frame.Random(), m_clock);
  if (m_window->Create(m_frame.m_hWnd) == nullptr) {
    m_window.reset();
    m_frame.ShowMainFormPanel(true);
    return;
  }
  m_window->ShowWindow(SW_SHOW);
}

void FramePractice::Close() {
  // The window may be the caller (its OK or Cancel): it is destroyed here and its object kept
  // until the practice opens again or the frame ends.
  if (m_window && m_window->IsWindow()) m_window->DestroyWindow();
  m_frame.ShowMainFormPanel(true);
}

void FramePractice::TakeSimulatorEvents(HWND window) {
  if (!m_tookEvents) m_savedEventWindow = SimEventState::Instance().EventWindow();
  m_tookEvents = true;
  SimEventState::Instance().SetEventWindow(window);
}

void FramePractice::GiveBackSimulatorEvents() {
  if (m_tookEvents) SimEventState::Instance().SetEventWindow(m_savedEventWindow);
  m_tookEvents = false;
}

bool FramePractice::CopyShotRecord(LPARAM posted, std::uint8_t (&record)[460]) {
  SimShotSlot slot{};
  if (!SimEventState::Instance().CopyPosted(posted, slot)) return false;
  static_assert(sizeof slot.bytes == sizeof record, "the posted shot record");
  std::memcpy(record, slot.bytes, sizeof record);
  return true;
}

void FramePractice::PlayShotSound() { m_frame.m_shotPorts.PlayShotSound(0); }

bool FramePractice::SimulatorReady() { return m_frame.sessionWindow.IsSimulatorReady(false); }

void FramePractice::SendSimValues() { m_frame.MainView().Engine().SetSimValues(false); }

void FramePractice::SendEnvironment() {
  m_frame.MainView().SetEnvironment(m_frame.currentGun, m_frame.currentUser ? m_frame.currentUser->eyeHeight : -1.0);
}

int FramePractice::ShowStaticTarget(float x, float y) {
  SimTargetRecord target{};
  target.x = x;
  target.y = y;
  target.laserMode = 1;
  target.head = 1;
  target.options = 1;
  return m_frame.MainView().SimTarget(&target);
}

int FramePractice::CalibrateMuzzle(MuzzleCalibrationEx& record) {
  return m_frame.MainView().Engine().CalibrateMuzzleEx(&record);
}

int FramePractice::Aim(AimRequest& request) { return m_frame.MainView().Engine().Aim(&request); }

void FramePractice::StopTarget() { m_frame.MainView().SimStop(-1); }

void FramePractice::ShowPracticeCaption(bool shown) {
  if (!shown) {
    m_frame.MainView().SetCaption(nullptr, nullptr, nullptr, 0, 5);
    return;
  }
  CMessageSection section;
  section.LoadSubSection(RootMessageSection, L"TargetPractice");
  const CString text = section.GetText(kPracticeShootMessage);
  const CString title = section.GetText(kPracticeTitleMessage);
  m_frame.MainView().SetCaption(text.GetString(), title.GetString(), nullptr, 1, 5);
}

void FramePractice::ReportError(int error, const wchar_t* context) {
  m_frame.MainView().ReportEngineError(error, context);
}
