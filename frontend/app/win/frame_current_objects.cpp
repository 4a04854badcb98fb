// CMainFrame's window side of the current shooter, gun and layout: the simulator view's
// shot-parameter records, boxes, timers, the users file, the status and title texts and the
// commands the layout allows.
#include "app/win/main_frame.h"

#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"

std::uint8_t* CMainFrame::ShotParameterRecords() {
  // The main view's engine plays the traps into the unit.
  return m_views.mainView.TargetRecords();
}

void CMainFrame::ShowWarningText(const CString& text) {
  App().Platform().ShowMessageBox(m_hWnd, text, RootText(1), msgbox::kOk | msgbox::kIconWarning);
}

void CMainFrame::SendAcousticThreshold(int threshold) {
  if (!simulatorOpen) return;
  std::uint16_t level = 0;
  SimulatorBinding().SimARThreshold(static_cast<std::uint16_t>(threshold), &level);
}

// The sound-level meter is a later part: the settings are kept for it.
void CMainFrame::StartSoundLevelMeter(const CString&, int) {}

bool CMainFrame::IsSimulatorReady() { return m_views.mainView.IsSimulatorReady(true); }

void CMainFrame::SimStop(int code) {
  if (simulatorOpen) m_views.mainView.SimStop(code);
}

void CMainFrame::KillFrameTimer(unsigned id) { KillTimer(id); }

void CMainFrame::StartFrameTimer(unsigned id, unsigned milliseconds) { SetTimer(id, milliseconds, nullptr); }

bool CMainFrame::SaveUsersFile() { return Users(App()).SaveToFile(App().usersFile); }

MuzzleAlignmentAnswer CMainFrame::RunAlignMuzzle(CGunDetails&, bool) { return MuzzleAlignmentAnswer{}; }

AutoReleaseAnswer CMainFrame::RunAutoRelease(bool) { return AutoReleaseAnswer{}; }

void CMainFrame::ShowLayoutStatus(unsigned message) {
  const CString text = message != 0 ? RootText(static_cast<int>(message)) : CString();
  if (statusBar.m_hWnd) statusBar.SetPaneText(kPaneDefault, text);
  m_views.mainView.SetStatusText(text.GetString());
}

void CMainFrame::ShowLayoutCaptions(const CString& text, const CString& title) {
  m_views.mainView.SetCaption(text.GetString(), title.GetString(), nullptr, 1, 5);
}

void CMainFrame::SetLayoutTitle(const CString& displayName) {
  RootMessageSection.SetStringItem(1, displayName);
  SetWindowText(RootMessageSection.GetTextWithItems(2));
}

void CMainFrame::SetScoringText(unsigned message) {
  if (mainForm.m_hWnd) mainForm.SetDlgItemText(1013, RootText(static_cast<int>(message)));
}

void CMainFrame::EnableLayoutCommand(unsigned id, bool enable) { UIEnable(static_cast<int>(id), enable); }

void CMainFrame::ShowNewLayout(bool flyAround) {
  if (flyAround)
    PostMessageW(WM_USER + 51, 0, 0);
  else
    m_views.mainView.SetFrontView();
}
