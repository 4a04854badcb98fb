/*
 * Asks for a rifle target and the rules of shooting at it, and holds the range warning both rifle
 * dialogs show. The caller presets m_choice and calls DoModal; OnInitDialog turns the choice into
 * a RifleTargetForm in the units shown and fills the controls from it. OnOk reads the form back
 * and checks it, and replaces m_choice only when the check finds no fault. In between, the tick
 * boxes and the trigger mode enable or disable the fields that depend on them.
 */
#include "modes/win/rifle_target_dlg.h"

#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"

namespace {

// Messages of section "RifleTarget": the trigger modes (1 to 4), the projector options and the
// imperial unit labels.
constexpr UINT kTriggerModeFirst = 211;
constexpr int kTriggerModes = 4;
constexpr UINT kNoAimPoint = 200;
constexpr UINT kAimPoint = 201;
constexpr UINT kYards = 60;
constexpr UINT kInches = 70;

}  // namespace

// The value was refused already: the warning is shown whatever the helper's own reading of the
// field would say ("50.5" reads as 50 there, in range).
void WarnRifleValueRange(CDialogHelper& helper, const wchar_t* label, int control, double min, double max, bool whole) {
  helper.ShowRangeWarning(control, label, min, max, whole);
}

// An object already showing its window returns -1. m_choice must be set before the call, since
// OnInitDialog reads it while the window is being made.
INT_PTR CRifleTargetDlg::DoModal(HWND owner) {
  if (m_hWnd != nullptr) return -1;
  m_bModal = true;
  // The object is handed to StartDialogProc this way, as the parameter of the modal call is 0; it
  // is unparked as soon as the call returns.
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r = vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDD_RIFLE_TARGET), owner,
                                           StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

void CRifleTargetDlg::SetNumber(int id, double value) { m_helper.SetItemDouble(id, value, L"%g"); }

LRESULT CRifleTargetDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"RifleTarget");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_imperial = !m_helper.UsesMetricUnits();
  // Only the imperial labels are written here; in metric units the texts from SetDialogTexts stay.
  if (m_imperial) {
    SetDlgItemText(IDC_RIFLE_DISTANCE_UNIT, m_section.GetText(kYards));
    for (int id : {IDC_RIFLE_DIAMETER_UNIT, IDC_RIFLE_HEIGHT_UNIT, IDC_RIFLE_EYE_UNIT})
      SetDlgItemText(id, m_section.GetText(kInches));
  }
  const RifleTargetForm f = ShowRifleTarget(m_choice, m_imperial);
  SetNumber(IDC_RIFLE_DISTANCE, f.distance);
  SetNumber(IDC_RIFLE_DIAMETER, f.diameter);
  SetNumber(IDC_RIFLE_HEIGHT, f.height);
  SetNumber(IDC_RIFLE_EYE_HEIGHT, f.eyeHeight);
  // The numbers are filled in even when their "endless" or "no limit" box is ticked, so unticking
  // a box shows a number at once.
  SetDlgItemInt(IDC_RIFLE_SHOTS, static_cast<UINT>(f.shots), TRUE);
  CheckDlgButton(IDC_RIFLE_ENDLESS, f.endless ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(IDC_RIFLE_SHOT_TIME, static_cast<UINT>(f.shotTime), TRUE);
  CheckDlgButton(IDC_RIFLE_SHOT_NO_LIMIT, f.shotTimeUnlimited ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(IDC_RIFLE_TARGET_TIME, static_cast<UINT>(f.targetTime), TRUE);
  CheckDlgButton(IDC_RIFLE_TARGET_NO_LIMIT, f.targetTimeUnlimited ? BST_CHECKED : BST_UNCHECKED);
  // Mode 1 takes message 211 and mode 4 message 214; the mode is also the entry's data.
  for (int mode = 1; mode <= kTriggerModes; ++mode)
    m_helper.AddComboItem(IDC_RIFLE_TRIGGER, m_section.GetText(kTriggerModeFirst + mode - 1), mode);
  // A mode outside 1 to 4 selects the first entry, so OK would read mode 1.
  if (m_helper.SelectComboByData(IDC_RIFLE_TRIGGER, f.triggerMode) < 0)
    SendDlgItemMessage(IDC_RIFLE_TRIGGER, CB_SETCURSEL, 0, 0);
  m_helper.AddComboItem(IDC_RIFLE_PROJECTOR, m_section.GetText(kNoAimPoint), 0);
  // Without a projector the list has no entry with data 1. A stored option 1 then finds nothing,
  // the first entry is selected instead, and OK reads 0.
  if (f.projectorOffered) m_helper.AddComboItem(IDC_RIFLE_PROJECTOR, m_section.GetText(kAimPoint), 1);
  if (m_helper.SelectComboByData(IDC_RIFLE_PROJECTOR, f.projectorOption) < 0)
    SendDlgItemMessage(IDC_RIFLE_PROJECTOR, CB_SETCURSEL, 0, 0);
  m_helper.EnableItem(IDC_RIFLE_PROJECTOR, f.projectorOffered);
  m_helper.EnableItem(IDC_RIFLE_PROJECTOR_LABEL, f.projectorOffered);
  SetDlgItemInt(IDC_RIFLE_COUNTDOWN, static_cast<UINT>(f.countdown), TRUE);
  // Ticking a box or selecting an entry from code sends no notification, so both handlers are
  // called by hand to set the enabled states for the values just filled in. They ignore their
  // arguments.
  BOOL handled = TRUE;
  OnLimitBox(0, 0, nullptr, handled);
  OnTriggerChanged(0, 0, nullptr, handled);
  CenterWindow(GetParent());
  return TRUE;
}

// Serves all three boxes and sets all three fields again, so it need not know which box was
// clicked and can also be called on opening.
LRESULT CRifleTargetDlg::OnLimitBox(WORD, WORD, HWND, BOOL&) {
  m_helper.EnableItem(IDC_RIFLE_SHOTS, IsDlgButtonChecked(IDC_RIFLE_ENDLESS) != BST_CHECKED);
  m_helper.EnableItem(IDC_RIFLE_SHOT_TIME, IsDlgButtonChecked(IDC_RIFLE_SHOT_NO_LIMIT) != BST_CHECKED);
  m_helper.EnableItem(IDC_RIFLE_TARGET_TIME, IsDlgButtonChecked(IDC_RIFLE_TARGET_NO_LIMIT) != BST_CHECKED);
  return 0;
}

LRESULT CRifleTargetDlg::OnTriggerChanged(WORD, WORD, HWND, BOOL&) {
  // Data 4 is the fourth trigger mode, the one that uses the countdown; for the others the field
  // and its label are disabled.
  const bool countdown = m_helper.GetComboSelData(IDC_RIFLE_TRIGGER) == 4;
  m_helper.EnableItem(IDC_RIFLE_COUNTDOWN, countdown);
  m_helper.EnableItem(IDC_RIFLE_COUNTDOWN_LABEL, countdown);
  return 0;
}

LRESULT CRifleTargetDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  // Disabled fields are read as well, and the flags for endless and no limit go along with their
  // numbers in the form. A whole-number field whose text is no number gives 0.
  RifleTargetForm f;
  f.distance = m_helper.GetItemDouble(IDC_RIFLE_DISTANCE);
  f.diameter = m_helper.GetItemDouble(IDC_RIFLE_DIAMETER);
  f.height = m_helper.GetItemDouble(IDC_RIFLE_HEIGHT);
  f.eyeHeight = m_helper.GetItemDouble(IDC_RIFLE_EYE_HEIGHT);
  f.endless = IsDlgButtonChecked(IDC_RIFLE_ENDLESS) == BST_CHECKED;
  f.shots = static_cast<int>(GetDlgItemInt(IDC_RIFLE_SHOTS, nullptr, TRUE));
  f.shotTimeUnlimited = IsDlgButtonChecked(IDC_RIFLE_SHOT_NO_LIMIT) == BST_CHECKED;
  f.shotTime = static_cast<int>(GetDlgItemInt(IDC_RIFLE_SHOT_TIME, nullptr, TRUE));
  f.targetTimeUnlimited = IsDlgButtonChecked(IDC_RIFLE_TARGET_NO_LIMIT) == BST_CHECKED;
  f.targetTime = static_cast<int>(GetDlgItemInt(IDC_RIFLE_TARGET_TIME, nullptr, TRUE));
  f.triggerMode = static_cast<int>(m_helper.GetComboSelData(IDC_RIFLE_TRIGGER));
  f.projectorOption = static_cast<int>(m_helper.GetComboSelData(IDC_RIFLE_PROJECTOR));
  f.countdown = static_cast<int>(GetDlgItemInt(IDC_RIFLE_COUNTDOWN, nullptr, TRUE));
  // The limits in the fault are shown beside values in the units typed, so m_imperial has to be
  // the one the form was filled with.
  if (const auto fault = CheckRifleTarget(f, m_imperial)) {
    WarnRifleValueRange(m_helper, m_section.GetText(fault->label), fault->control, fault->min, fault->max,
                        fault->whole);
    return 0;
  }
  // The previous choice goes in and the result replaces it in one step, so a refused form never
  // leaves m_choice half changed.
  m_choice = TakeRifleTarget(f, m_imperial, m_choice);
  EndDialog(1);
  return 0;
}

// m_choice keeps what the caller preset.
LRESULT CRifleTargetDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CRifleTargetDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"RifleTarget");
  return 0;
}
