/*
 * Runs ring target practice in two forms: a practice window steered from a separate panel, and a
 * view that has its controls in itself. Both own a RingPractice and give it settings, shots and
 * commands; it calls back into them to draw hits, show the score, switch the buttons and refuse a
 * diameter. The panel only forwards its buttons to the practice window, through a pointer that is
 * set while that window exists. Shots arrive as window messages after TakeSimulatorEvents, which
 * the window calls on opening and the view after a successful start; both give the events back
 * when destroyed.
 */
#include "modes/win/ring_practice_win.h"

#include "foundation/app_data.h"
#include "modes/win/target_control.h"

namespace {

constexpr int kPracticeCaptionMessage = 21;
constexpr int kPracticeNotReadyMessage = 22;
constexpr int kPracticeScoreMessage = 30;
constexpr int kPracticeDiameterLabel = 103;
constexpr int kPracticeDiameterInchesLabel = 114;
constexpr int kPracticeViewCloseMargin = 4;

}  // namespace

// ---- the panel -------------------------------------------------------------------------------

LRESULT CTargetPracticePanelForm::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  // The values come later, from FillInitialValues when the practice window opens. That uses the
  // section and helper set up here, so the panel has to be created first.
  m_section.LoadSubSection(RootMessageSection, L"TargetPractice");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  return 1;
}

namespace {

// The diameter's label in the units shown.
int DiameterLabel(bool imperial) { return imperial ? kPracticeDiameterInchesLabel : kPracticeDiameterLabel; }

// The settings both windows have: the ring mode and the diameter (centimetres, shown in inches
// with imperial measures).
void FillRingSettings(HWND window, CMessageSection& section, int diameter, bool imperial) {
  ::CheckRadioButton(window, kPracticeExactRings, kPracticeWidenedRings, kPracticeExactRings);
  ::SetDlgItemTextW(window, kPracticeDiameterUnit, section.GetText(DiameterLabel(imperial)));
  ::SetDlgItemInt(window, kPracticeDiameter, static_cast<UINT>(ShownDiameter(diameter, imperial)), TRUE);
}

// Sets just the two settings both windows have; the other fields of s stay as the caller passed
// them. The diameter goes back to centimetres whatever the units shown.
void ReadRingSettings(HWND window, const CDialogHelper& helper, bool imperial, RingPracticeSettings& s) {
  s.exactRings = ::IsDlgButtonChecked(window, kPracticeExactRings) == BST_CHECKED;
  s.diameter = DiameterInCentimetres(helper.GetItemText(kPracticeDiameter), imperial);
}

// The range warning of a refused diameter, in the units shown.
void RefuseDiameterIn(HWND window, CMessageSection& section, bool imperial) {
  // The lowest diameter is 1 in either unit; only the upper limit changes with the units.
  CDialogHelper helper(window);
  helper.ShowRangeWarning(kPracticeDiameter, section.GetText(DiameterLabel(imperial)), 1,
                          imperial ? kMaxDiameterInches : kMaxDiameterCentimetres, true);
  ::SetFocus(::GetDlgItem(window, kPracticeDiameter));
}

// The dialog keys of a window among the frame's panes, for messages of its own controls.
BOOL PracticeDialogMessage(HWND window, MSG* msg) {
  // A window not yet created or hidden leaves its messages to others.
  if (window == nullptr || !::IsWindowVisible(window)) return FALSE;
  // IsDialogMessageW acts on Tab, the arrows, Enter and Esc, so without this test it would take
  // those keys from the other panes.
  if (msg->hwnd != window && !::IsChild(window, msg->hwnd)) return FALSE;
  return ::IsDialogMessageW(window, msg);
}

}  // namespace

// The diameter is given in centimetres. m_imperial is kept because ReadSettings converts the typed
// diameter with it, so this must run before the first Start.
void CTargetPracticePanelForm::FillInitialValues(int diameter, bool imperial) {
  m_imperial = imperial;
  FillRingSettings(m_hWnd, m_section, diameter, imperial);
  ::SetDlgItemTextW(m_hWnd, kPracticeSpread, L"0.4");
  CheckDlgButton(kPracticeLimits, BST_UNCHECKED);
  CheckDlgButton(kPracticeRandomPoints, BST_CHECKED);
  SetDlgItemInt(kPracticeShotLimit, 10, FALSE);
  SetDlgItemInt(kPracticeTimeLimit, 20, FALSE);
  ::SetDlgItemTextW(m_hWnd, kPracticeElapsed, L"0.00");
  m_helper.EnableItem(kPracticeStart, true);
  m_helper.EnableItem(kPracticeStop, false);
  // Comes last, since it reads the limits box set above: the limits begin switched off, with 10
  // and 20 standing ready in disabled fields.
  EnableLimitControls();
}

RingPracticeSettings CTargetPracticePanelForm::ReadSettings() const {
  RingPracticeSettings s;
  ReadRingSettings(m_hWnd, m_helper, m_imperial, s);
  s.spread = m_helper.GetItemDouble(kPracticeSpread);
  // The limits and the random points are read even when the box is off; limitsOn tells whether it
  // was ticked.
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

BOOL CTargetPracticePanelForm::PreTranslateMessage(MSG* msg) { return PracticeDialogMessage(m_hWnd, msg); }

// With no practice window open m_practice is null, and this button, like Stop and Reset, does
// nothing.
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
  // The practice is stopped before the views are closed, while m_practice still points to its
  // window, and only when the simulator is ready.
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
      m_practice(RingPractice::Variant::kPanel, app, host.PracticeEngine(), *this, random, clock),
      m_imperial(app.ImperialMeasures > 0) {
  // The dialog template holds a control of this class, so the class has to be registered before
  // the window is created.
  CTargetControl::RegisterControlClass();
}

LRESULT CTargetPracticeDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"TargetPractice");
  m_section.SetDialogTexts(m_hWnd);
  m_target = CTargetControl::FromWindow(GetDlgItem(kPracticeTarget));
  // The panel gets its practice and values before Open, because RingPractice reports through this
  // object and much of what it reports is shown on the panel.
  m_panel.SetPractice(this);
  m_panel.FillInitialValues(20, m_imperial);
  m_practice.Open();
  m_host.TakeSimulatorEvents(m_hWnd);
  CenterWindow(GetParent());
  return TRUE;
}

// The timer stops and the events go back before the practice is torn down, so neither a tick nor a
// shot reaches it afterwards. Last the panel forgets this object, and its buttons do nothing from
// then on.
LRESULT CTargetPracticeDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
  KillTimer(kTimer);
  m_host.GiveBackSimulatorEvents();
  m_practice.Destroy();
  m_panel.SetPractice(nullptr);
  return 0;
}

LRESULT CTargetPracticeDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  if (wParam != kTimer) {
    // Another timer's tick is passed on for default handling.
    handled = FALSE;
    return 0;
  }
  m_practice.OnTimer();
  return 0;
}

LRESULT CTargetPracticeDlg::OnShot(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  // The practice works on this local copy. A message with another wParam, with no lParam, or whose
  // record the host cannot copy is dropped.
  std::uint8_t record[460] = {};
  if (wParam == 1 && lParam != 0 && m_host.CopyShotRecord(lParam, record)) m_practice.OnShot(record);
  return 0;
}

// The practice is closed before the host closes the views, so it ends while its window is still
// there.
LRESULT CTargetPracticeDlg::OnClose(WORD, WORD, HWND, BOOL&) {
  m_practice.Close();
  m_host.CloseAuxiliaryViews();
  return 0;
}

// The settings are read at the moment of starting; changes made on the panel during a run count
// from the next Start.
void CTargetPracticeDlg::Start() { m_practice.Start(m_panel.ReadSettings()); }

// Without a target control the empty rectangle gives a width of 0.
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

// The total and the shot count become items 1 and 2 of the score message, so they must be set
// before its text is fetched.
void CTargetPracticeDlg::ShowScore(int total, int shots) {
  m_section.SetIntItem(1, total);
  m_section.SetIntItem(2, shots);
  ::SetDlgItemTextW(m_panel, kPracticeScore, m_section.GetTextWithItems(kPracticeScoreMessage));
}

void CTargetPracticeDlg::ShowElapsed(double seconds) {
  // One decimal place: 12.34 seconds shows as "12.3".
  wchar_t text[32];
  swprintf(text, 32, L"%0.1f", seconds);
  ::SetDlgItemTextW(m_panel, kPracticeElapsed, text);
}

// The two buttons are on the panel, not in this window, and exactly one of them is enabled after
// the call.
void CTargetPracticeDlg::SetRunning(bool running) {
  ::EnableWindow(::GetDlgItem(m_panel, kPracticeStart), !running);
  ::EnableWindow(::GetDlgItem(m_panel, kPracticeStop), running);
}

// A tick every 100 milliseconds matches the tenths that ShowElapsed displays.
void CTargetPracticeDlg::StartTimer() { SetTimer(kTimer, 100); }

void CTargetPracticeDlg::StopTimer() { KillTimer(kTimer); }

void CTargetPracticeDlg::PlayShotSound() { m_host.PlayShotSound(); }

void CTargetPracticeDlg::ShowNotReady() {
  m_section.ShowMessageBox(::GetParent(m_hWnd), kPracticeNotReadyMessage, kPracticeCaptionMessage, MB_ICONINFORMATION);
}

// The diameter was typed on the panel, so the warning and the focus go there.
void CTargetPracticeDlg::RefuseDiameter() { RefuseDiameterIn(m_panel, m_section, m_imperial); }

// ---- the practice view -----------------------------------------------------------------------

CTargetPracticeView::CTargetPracticeView(CAppData& app, PracticeHost& host, RandomSource& random, RifleClock& clock)
    : m_host(host),
      m_practice(RingPractice::Variant::kView, app, host.PracticeEngine(), *this, random, clock),
      m_imperial(app.ImperialMeasures > 0) {
  // As for the practice window, the target's class must exist before the dialog is created.
  CTargetControl::RegisterControlClass();
}

LRESULT CTargetPracticeView::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"TargetPractice");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_target = CTargetControl::FromWindow(GetDlgItem(kPracticeTarget));
  FillRingSettings(m_hWnd, m_section, 20, m_imperial);
  // Needs the helper attached above. The events are not taken yet: until a start succeeds, shots
  // do not come to this view.
  SetRunning(false);
  m_practice.Open();
  return 1;
}

LRESULT CTargetPracticeView::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
  // Runs even if no start ever took the events, and again after the close button has given them
  // back, so the host has to accept a call without a matching take.
  m_host.GiveBackSimulatorEvents();
  m_practice.Destroy();
  return 0;
}

// The close button keeps to the bottom right corner.
LRESULT CTargetPracticeView::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
  HWND close = GetDlgItem(kPracticeClose);
  if (close == nullptr) return 0;
  RECT r{};
  ::GetWindowRect(close, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  // lParam holds the new client width and height. With 300 by 200 and a button of 80 by 24, the
  // margin of 4 gives right 296 and bottom 196, so the button goes to 216, 172. Its screen
  // rectangle is used for its size only.
  const int right = LOWORD(lParam) - kPracticeViewCloseMargin, bottom = HIWORD(lParam) - kPracticeViewCloseMargin;
  ::SetWindowPos(close, nullptr, right - width, bottom - height, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
  return 0;
}

LRESULT CTargetPracticeView::OnShot(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  // As in the practice window, the record is copied first and a message that does not fit is
  // ignored.
  std::uint8_t record[460] = {};
  if (wParam == 1 && lParam != 0 && m_host.CopyShotRecord(lParam, record)) m_practice.OnShot(record);
  return 0;
}

LRESULT CTargetPracticeView::OnStart(WORD, WORD, HWND, BOOL&) {
  // The view reads the ring mode and the diameter; the other settings keep the defaults of
  // RingPracticeSettings.
  RingPracticeSettings s;
  ReadRingSettings(m_hWnd, m_helper, m_imperial, s);
  // Events are taken after the practice has accepted the start, so a refused diameter or a
  // simulator that is not ready leaves them where they were.
  if (m_practice.Start(s)) m_host.TakeSimulatorEvents(m_hWnd);
  return 0;
}

LRESULT CTargetPracticeView::OnStop(WORD, WORD, HWND, BOOL&) {
  // Unlike the panel's button, this asks first whether a run is on.
  if (m_practice.Running()) m_practice.Stop();
  return 0;
}

LRESULT CTargetPracticeView::OnReset(WORD, WORD, HWND, BOOL&) {
  m_practice.Reset();
  return 0;
}

// The order matters: the run ends, then the events go back, and the views are closed last, as that
// may end this window.
LRESULT CTargetPracticeView::OnClosePractice(WORD, WORD, HWND, BOOL&) {
  if (m_practice.Running()) m_practice.Stop();
  m_host.GiveBackSimulatorEvents();
  m_host.CloseAuxiliaryViews();
  return 0;
}

BOOL CTargetPracticeView::PreTranslateMessage(MSG* msg) { return PracticeDialogMessage(m_hWnd, msg); }

int CTargetPracticeView::ControlWidth() {
  RECT client{};
  if (m_target != nullptr) ::GetClientRect(*m_target, &client);
  return client.right - client.left;
}

void CTargetPracticeView::AddHit(int x, int y) {
  if (m_target != nullptr) m_target->AddHit(x, y, true);
}

void CTargetPracticeView::ClearHits() {
  if (m_target != nullptr) m_target->ClearHits(true);
}

// The view shows the score in a field of its own, where the practice window writes to the panel.
void CTargetPracticeView::ShowScore(int total, int shots) {
  m_section.SetIntItem(1, total);
  m_section.SetIntItem(2, shots);
  SetDlgItemTextW(kPracticeViewScore, m_section.GetTextWithItems(kPracticeScoreMessage));
}

// Goes through the helper, so it may be called only after OnInitDialog has attached it.
void CTargetPracticeView::SetRunning(bool running) {
  m_helper.EnableItem(kPracticeStart, !running);
  m_helper.EnableItem(kPracticeStop, running);
}

void CTargetPracticeView::ShowNotReady() {
  m_section.ShowMessageBox(m_hWnd, kPracticeNotReadyMessage, kPracticeCaptionMessage, MB_ICONINFORMATION);
}

// Here the diameter field is in the view itself, so the warning and the focus stay in this window.
void CTargetPracticeView::RefuseDiameter() { RefuseDiameterIn(m_hWnd, m_section, m_imperial); }
