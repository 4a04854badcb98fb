#include "modes/win/ring_practice_win.h"

#include "foundation/app_data.h"
#include "modes/win/target_control.h"

namespace {

constexpr int kPracticeCaptionMessage = 21;
constexpr int kPracticeNotReadyMessage = 22;
constexpr int kPracticeScoreMessage = 30;
constexpr int kPracticeDiameterLabel = 103;

}  // namespace

// ---- the panel -------------------------------------------------------------------------------

LRESULT CTargetPracticePanelForm::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"TargetPractice");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  return 1;
}

void CTargetPracticePanelForm::FillInitialValues(int diameter) {
  CheckRadioButton(kPracticeExactRings, kPracticeWidenedRings, kPracticeExactRings);
  SetDlgItemInt(kPracticeDiameter, static_cast<UINT>(diameter), TRUE);
  ::SetDlgItemTextW(m_hWnd, kPracticeSpread, L"0.4");
  CheckDlgButton(kPracticeLimits, BST_UNCHECKED);
  CheckDlgButton(kPracticeRandomPoints, BST_CHECKED);
  SetDlgItemInt(kPracticeShotLimit, 10, FALSE);
  SetDlgItemInt(kPracticeTimeLimit, 20, FALSE);
  ::SetDlgItemTextW(m_hWnd, kPracticeElapsed, L"0.00");
  m_helper.EnableItem(kPracticeStart, true);
  m_helper.EnableItem(kPracticeStop, false);
  EnableLimitControls();
}

RingPracticeSettings CTargetPracticePanelForm::ReadSettings() const {
  RingPracticeSettings s;
  s.exactRings = IsDlgButtonChecked(kPracticeExactRings) == BST_CHECKED;
  s.diameter = m_helper.GetItemText(kPracticeDiameter);
  s.spread = m_helper.GetItemDouble(kPracticeSpread);
  s.limitsOn = IsDlgButtonChecked(kPracticeLimits) == BST_CHECKED;
  s.randomPoints = IsDlgButtonChecked(kPracticeRandomPoints) == BST_CHECKED;
  s.shotLimit = static_cast<int>(GetDlgItemInt(kPracticeShotLimit, nullptr, FALSE));
  s.timeLimit = static_cast<int>(GetDlgItemInt(kPracticeTimeLimit, nullptr, FALSE));
  return s;
}

void CTargetPracticePanelForm::EnableLimitControls() {
  const bool on = IsDlgButtonChecked(kPracticeLimits) == BST_CHECKED;
  for (int id : {kPracticeRandomPoints, kPracticeShotLimitLabel, kPracticeShotLimit, kPracticeTimeLimit,
                 kPracticeTimeLimitLabel}) {
    m_helper.EnableItem(id, on);
  }
}

LRESULT CTargetPracticePanelForm::OnStart(WORD, WORD, HWND, BOOL&) {
  if (m_practice != nullptr) m_practice->Start();
  return 0;
}

LRESULT CTargetPracticePanelForm::OnStop(WORD, WORD, HWND, BOOL&) {
  if (m_practice != nullptr) m_practice->Stop();
  return 0;
}

LRESULT CTargetPracticePanelForm::OnReset(WORD, WORD, HWND, BOOL&) {
  if (m_practice != nullptr) m_practice->Reset();
  return 0;
}

LRESULT CTargetPracticePanelForm::OnClosePractice(WORD, WORD, HWND, BOOL&) {
  if (m_practice != nullptr && m_host != nullptr && m_host->PracticeEngine().SimulatorReady()) m_practice->Stop();
  if (m_host != nullptr) m_host->CloseAuxiliaryViews();
  return 0;
}

LRESULT CTargetPracticePanelForm::OnLimits(WORD, WORD, HWND, BOOL&) {
  EnableLimitControls();
  return 0;
}

// ---- the practice window ---------------------------------------------------------------------

CTargetPracticeDlg::CTargetPracticeDlg(CAppData& app, PracticeHost& host, CTargetPracticePanelForm& panel,
                                       RandomSource& random, RifleClock& clock)
    : m_host(host),
      m_panel(panel),
      m_practice(RingPractice::Variant::kPanel, app, host.PracticeEngine(), *this, random, clock) {
  CTargetControl::RegisterControlClass();
}

LRESULT CTargetPracticeDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"TargetPractice");
  m_section.SetDialogTexts(m_hWnd);
  m_target = CTargetControl::FromWindow(GetDlgItem(kPracticeTarget));
  m_panel.SetPractice(this);
  m_panel.FillInitialValues(20);
  m_practice.Open();
  m_host.TakeSimulatorEvents(m_hWnd);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CTargetPracticeDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
  KillTimer(kTimer);
  m_host.GiveBackSimulatorEvents();
  m_practice.Destroy();
  m_panel.SetPractice(nullptr);
  return 0;
}

LRESULT CTargetPracticeDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  if (wParam != kTimer) {
    handled = FALSE;
    return 0;
  }
  m_practice.OnTimer();
  return 0;
}

LRESULT CTargetPracticeDlg::OnShot(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  std::uint8_t record[460] = {};
  if (wParam == 1 && lParam != 0 && m_host.CopyShotRecord(lParam, record)) m_practice.OnShot(record);
  return 0;
}

LRESULT CTargetPracticeDlg::OnClose(WORD, WORD, HWND, BOOL&) {
  m_practice.Close();
  m_host.CloseAuxiliaryViews();
  return 0;
}

void CTargetPracticeDlg::Start() { m_practice.Start(m_panel.ReadSettings()); }

int CTargetPracticeDlg::ControlWidth() {
  RECT client{};
  if (m_target != nullptr) ::GetClientRect(*m_target, &client);
  return client.right - client.left;
}

void CTargetPracticeDlg::AddHit(int x, int y) {
  if (m_target != nullptr) m_target->AddHit(x, y, true);
}

void CTargetPracticeDlg::ClearHits() {
  if (m_target != nullptr) m_target->ClearHits(true);
}

void CTargetPracticeDlg::ShowScore(int total, int shots) {
  m_section.SetIntItem(1, total);
  m_section.SetIntItem(2, shots);
  ::SetDlgItemTextW(m_panel, kPracticeScore, m_section.GetTextWithItems(kPracticeScoreMessage));
}

void CTargetPracticeDlg::ShowElapsed(double seconds) {
  wchar_t text[32];
  swprintf(text, 32, L"%0.1f", seconds);
  ::SetDlgItemTextW(m_panel, kPracticeElapsed, text);
}

void CTargetPracticeDlg::SetRunning(bool running) {
  ::EnableWindow(::GetDlgItem(m_panel, kPracticeStart), !running);
  ::EnableWindow(::GetDlgItem(m_panel, kPracticeStop), running);
}

void CTargetPracticeDlg::StartTimer() { SetTimer(kTimer, 100); }

void CTargetPracticeDlg::StopTimer() { KillTimer(kTimer); }

void CTargetPracticeDlg::PlayShotSound() { m_host.PlayShotSound(); }

void CTargetPracticeDlg::ShowNotReady() {
  m_section.ShowMessageBox(::GetParent(m_hWnd), kPracticeNotReadyMessage, kPracticeCaptionMessage, MB_ICONINFORMATION);
}

void CTargetPracticeDlg::RefuseDiameter() {
  CDialogHelper helper(m_panel);
  helper.ShowRangeWarning(kPracticeDiameter, m_section.GetText(kPracticeDiameterLabel), 1, 1000, true);
  ::SetFocus(::GetDlgItem(m_panel, kPracticeDiameter));
}
