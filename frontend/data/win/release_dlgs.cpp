/*
 * Runs two dialogs that edit copies of the release settings: the delays, and the automatic release
 * with its sounds and demo mode. Both follow the same path: OnInitDialog turns the settings into
 * control texts and check marks, OnOk gathers the controls, runs the range checks and then calls
 * Apply on the settings. A refused field keeps the dialog open with the settings unchanged. In the
 * automatic release dialog a table says which controls follow each of its two switches.
 */
#include "data/win/release_dlgs.h"

#include "foundation/win/show_help.h"

namespace {

enum ReleaseDialogMessages {
  kReleaseDialogCaption = 1,
  kAutoReleaseMetres = 50,
  kAutoReleaseYards = 60,
};

// A field's range check through the helper: the warning quotes the label, the field is selected.
bool CheckField(CDialogHelper& helper, CMessageSection& texts, const ReleaseFieldCheck& check) {
  return helper.ValidateFloatRange(check.control, texts.GetText(static_cast<UINT>(check.label)), check.minimum,
                                   check.maximum, true);
}

bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The controls each switch of the automatic release dialog enables.
struct SwitchedControls {
  int switchId;
  int field;
  int controls[3];  // 0: none
};
// One row for each switch. Unused places in the controls array hold 0, which EnableSwitched skips.
// The distance row has only a label and a unit, so its third place is 0.
constexpr SwitchedControls kAutoReleaseSwitches[] = {
    {IDC_AUTO_RELEASE_ON,
     kAutoReleaseIntervalControl,
     {IDC_AUTO_RELEASE_INTERVAL_LABEL, IDC_AUTO_RELEASE_INTERVAL_UNIT, IDC_AUTO_RELEASE_OVERRIDE}},
    {IDC_DISTANCE_SOUND_ON, kAutoReleaseDistanceControl, {IDC_DISTANCE_SOUND_LABEL, IDC_DISTANCE_SOUND_UNIT, 0}},
};

}  // namespace

// ---- the delays ------------------------------------------------------------------------------

LRESULT CDelayConfigDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"Delays");
  m_texts.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_texts.GetText(kReleaseDialogCaption));
  // The fields show the values as Shown gives them, and OnOk hands the typed ones back through
  // Apply, so any conversion belongs in that pair.
  const DelayEntry shown = m_settings.Shown();
  SetDlgItemText(kDelayMinimumControl, DelayText(shown.minimum));
  SetDlgItemText(kDelayInterShotControl, DelayText(shown.interShot));
  SetDlgItemText(kDelayMaximumControl, DelayText(shown.maximum));
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CDelayConfigDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  // Read before the checks because the limits are built from the typed minimum, not from the
  // stored one.
  const double minimum = m_helper.GetItemDouble(kDelayMinimumControl);
  // The first field out of range stops OK: returning without EndDialog leaves the dialog open, and
  // Apply is not reached.
  for (const ReleaseFieldCheck& check : DelayChecks(minimum))
    if (!CheckField(m_helper, m_texts, check)) return 0;
  m_settings.Apply(DelayEntry{minimum, m_helper.GetItemDouble(kDelayInterShotControl),
                              m_helper.GetItemDouble(kDelayMaximumControl)});
  EndDialog(1);
  return 0;
}

LRESULT CDelayConfigDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CDelayConfigDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"Delays");
  return 0;
}

// ---- the automatic release ---------------------------------------------------------------------

void CAutoReleaseDlg::EnableSwitched(int switchId, bool focus) {
  // Finds the row of the switch and lets its controls follow the box. With the distance sound off,
  // the distance field, label 1747 and unit 1743 are disabled. An id without a row changes
  // nothing.
  for (const SwitchedControls& s : kAutoReleaseSwitches) {
    if (s.switchId != switchId) continue;
    const bool on = Checked(m_hWnd, switchId);
    m_helper.EnableItem(s.field, on);
    for (int id : s.controls)
      if (id != 0) m_helper.EnableItem(id, on);
    // Focus moves only when the switch was turned on, as a disabled field cannot take typing.
    if (on && focus) {
      // The range 0 to -1 selects the whole text, so typing replaces the old value.
      SendDlgItemMessage(s.field, EM_SETSEL, 0, -1);
      ::SetFocus(GetDlgItem(s.field));
    }
  }
}

LRESULT CAutoReleaseDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"AutoRelease");
  m_texts.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_texts.GetText(kReleaseDialogCaption));
  // Kept in a member so that OnOk reads the distance in the same unit in which it was shown.
  m_imperial = !m_helper.UsesMetricUnits(true);
  const AutoReleaseEntry shown = m_settings.Shown(m_imperial);
  CheckDlgButton(IDC_AUTO_RELEASE_ON, shown.releaseOn ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_DISTANCE_SOUND_ON, shown.distanceOn ? BST_CHECKED : BST_UNCHECKED);
  // Must follow the two CheckDlgButton calls above, since EnableSwitched reads the state of the
  // box. Focus is left alone while the dialog opens.
  EnableSwitched(IDC_AUTO_RELEASE_ON, false);
  EnableSwitched(IDC_DISTANCE_SOUND_ON, false);
  SetDlgItemText(kAutoReleaseIntervalControl, DelayText(shown.interval));
  CheckDlgButton(IDC_AUTO_RELEASE_OVERRIDE, shown.override ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemText(kAutoReleaseDistanceControl, AutoReleaseDistanceText(m_settings.distance, m_imperial));
  // The unit is message 60 in imperial and message 50 in metric.
  SetDlgItemText(IDC_DISTANCE_SOUND_UNIT, m_texts.GetText(m_imperial ? kAutoReleaseYards : kAutoReleaseMetres));
  CheckDlgButton(IDC_RELEASE_SOUND, shown.sound ? BST_CHECKED : BST_UNCHECKED);
  // When the demo mode is not offered, its group is hidden and its box is not set from the
  // settings.
  if (!m_demoOffered) {
    m_helper.HideGroup(IDC_DEMO_GROUP, 1);
  } else {
    CheckDlgButton(IDC_DEMO_MODE, shown.demo ? BST_CHECKED : BST_UNCHECKED);
  }
  CenterWindow(GetParent());
  return TRUE;
}

// Serves both switches: id is the control that sent the command and picks the row in the table.
LRESULT CAutoReleaseDlg::OnSwitch(WORD, WORD id, HWND, BOOL&) {
  EnableSwitched(id, true);
  return 0;
}

LRESULT CAutoReleaseDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  AutoReleaseEntry entry;
  entry.releaseOn = Checked(m_hWnd, IDC_AUTO_RELEASE_ON);
  entry.override = Checked(m_hWnd, IDC_AUTO_RELEASE_OVERRIDE);
  entry.interval = m_helper.GetItemDouble(kAutoReleaseIntervalControl);
  entry.distanceOn = Checked(m_hWnd, IDC_DISTANCE_SOUND_ON);
  entry.distance = m_helper.GetItemDouble(kAutoReleaseDistanceControl);
  entry.sound = Checked(m_hWnd, IDC_RELEASE_SOUND);
  entry.demo = Checked(m_hWnd, IDC_DEMO_MODE);
  // The checks get the whole entry, switches included, and all of them must pass before the
  // settings change.
  for (const ReleaseFieldCheck& check : AutoReleaseChecks(entry))
    if (!CheckField(m_helper, m_texts, check)) return 0;
  // m_demoOffered goes along so that Apply can tell an unchecked demo box from one that was not
  // offered.
  m_settings.Apply(entry, m_imperial, m_demoOffered);
  EndDialog(1);
  return 0;
}

LRESULT CAutoReleaseDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CAutoReleaseDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"AutoRelease");
  return 0;
}
