/*
 * Runs six option dialogs: hit criteria, ATA trap values, preferred distance, wind, skeet blink
 * time and remote display. Their public fields carry the values in and out: OnInitDialog shows
 * them, OnOk reads the controls back, and DoModal's caller uses them after a result of 1.
 * OpenSection does the common opening steps and must come first, as the later steps use the loaded
 * texts and the attached helper. Four of the dialogs fix the unit system at opening in m_imperial
 * and convert by it again at OK. PassesChecks is the common range test, and a refused value keeps
 * the dialog open.
 */
#include "data/win/shooting_option_dlgs.h"

#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/units.h"
#include "foundation/win/show_help.h"

namespace {

enum ShootingOptionDialogMessages {
  kShootingOptionCaption = 1,
  kShootingOptionMetres = 50,
  kShootingOptionYards = 60,
  kShootingOptionFeetOrInches = 70,
  kShootingOptionNotice = 120,
};

bool OptionChecked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Each check through the helper's range warning, in order; false at the first refused field.
bool PassesChecks(CDialogHelper& helper, CMessageSection& texts, const std::vector<OptionFieldCheck>& checks) {
  // Stops at the first failure, so the user gets one warning at a time. An empty list passes.
  for (const OptionFieldCheck& check : checks)
    if (!helper.ValidateFloatRange(check.control, texts.GetText(static_cast<UINT>(check.label)), check.minimum,
                                   check.maximum, true))
      return false;
  return true;
}

// The order matters: the section is loaded before its texts are used, and the helper is attached
// before it sets the caption.
void OpenSection(CMessageSection& texts, CDialogHelper& helper, HWND dialog, const wchar_t* section) {
  texts.LoadSubSection(RootMessageSection, section);
  texts.SetDialogTexts(dialog);
  helper.Attach(dialog);
  helper.SetCaption(texts.GetText(kShootingOptionCaption));
}

// Rounds for display only: 2.5 becomes "2.50" and 1.234 becomes "1.23". A value shown this way and
// read back at OK keeps two decimals.
CString TwoDecimalText(double value) {
  CString text;
  text.Format(L"%0.2f", value);
  return text;
}

}  // namespace

// ---- hit criteria ----------------------------------------------------------------------------

CHitCriteriaDlg::CHitCriteriaDlg(const CAppData& app) : criteria(HitCriteria::Defaults(app.ImperialMeasures != 0)) {}

// Maps the box to the mode numbers used by criteria.mode: checked is 1, indeterminate is 2, and
// anything else is 0. OnInitDialog does the reverse.
int CHitCriteriaDlg::BoxState() const {
  switch (::IsDlgButtonChecked(m_hWnd, IDC_HIT_CRITERIA_ON)) {
    case BST_CHECKED:
      return 1;
    case BST_INDETERMINATE:
      return 2;
    default:
      return 0;
  }
}

void CHitCriteriaDlg::EnableGroup() {
  // Modes 1 and 2 both count as on, so only an unchecked box turns the group off.
  m_helper.ShowGroup(IDC_HIT_CRITERIA_GROUP, -1, BoxState() != 0 ? 1 : 0, 0);
  // The box sits inside its group and stays enabled.
  m_helper.EnableItem(IDC_HIT_CRITERIA_ON, true);
}

LRESULT CHitCriteriaDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  OpenSection(m_texts, m_helper, m_hWnd, L"HitCriteria");
  m_imperial = !m_helper.UsesMetricUnits(true);
  CheckDlgButton(IDC_HIT_CRITERIA_ON, criteria.mode == 1   ? BST_CHECKED
                                      : criteria.mode == 2 ? BST_INDETERMINATE
                                                           : BST_UNCHECKED);
  SetDlgItemText(IDC_HIT_CRITERIA_SIZE, criteria.SizeText(m_imperial));
  SetDlgItemText(IDC_HIT_CRITERIA_NEAREST, criteria.NearestText(m_imperial));
  SetDlgItemText(IDC_HIT_CRITERIA_FARTHEST, criteria.FarthestText(m_imperial));
  // Size and distances have separate unit labels: imperial uses message 70 for the size and
  // message 60 for the distances, while metric uses message 50 for both.
  SetDlgItemText(IDC_HIT_CRITERIA_SIZE_UNIT,
                 m_texts.GetText(m_imperial ? kShootingOptionFeetOrInches : kShootingOptionMetres));
  SetDlgItemText(IDC_HIT_CRITERIA_DISTANCE_UNIT,
                 m_texts.GetText(m_imperial ? kShootingOptionYards : kShootingOptionMetres));
  // Comes after the box is set, because EnableGroup reads its state from the control.
  EnableGroup();
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CHitCriteriaDlg::OnSwitch(WORD, WORD, HWND, BOOL&) {
  // A plain three-state box: the dialog moves it on itself.
  const int next = NextHitCriteriaMode(BoxState());
  // A click leaves the box either checked or unchecked. The indeterminate state is set only at
  // opening, when the given mode is 2.
  CheckDlgButton(IDC_HIT_CRITERIA_ON, next == 1 ? BST_CHECKED : BST_UNCHECKED);
  EnableGroup();
  return 0;
}

LRESULT CHitCriteriaDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  const int mode = BoxState();
  const double nearest = m_helper.GetItemDouble(IDC_HIT_CRITERIA_NEAREST);
  // The limits depend on the mode and on the typed nearest distance, so both are read first. A
  // refusal leaves criteria unchanged.
  if (!PassesChecks(m_helper, m_texts, HitCriteriaChecks(mode, nearest))) return 0;
  // The typed numbers are passed as shown, with m_imperial telling Store which unit they are in.
  criteria.Store(mode, m_helper.GetItemDouble(IDC_HIT_CRITERIA_SIZE), nearest,
                 m_helper.GetItemDouble(IDC_HIT_CRITERIA_FARTHEST), m_imperial);
  EndDialog(1);
  return 0;
}

LRESULT CHitCriteriaDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CHitCriteriaDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"HitCriteria");
  return 0;
}

// ---- ATA trap values ------------------------------------------------------------------------

LRESULT CATATrapDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  OpenSection(m_texts, m_helper, m_hWnd, L"ATATraps");
  m_imperial = !m_helper.UsesMetricUnits(true);
  // Tests one bit of the layout's discipline flags. The result decides which height controls are
  // hidden here, and which checks and stored values apply in OnOk.
  m_wobble = (m_layout.DisciplineFlags() & layout::kWobble) != 0;
  double shown[kAtaValueCount];
  AtaShownValues(inputs, m_imperial, shown);
  // shown and kAtaControls share one index: value i belongs to control i. OnOk reads them in the
  // same order, so a change to one array must be matched in the other.
  for (int i = 0; i < kAtaValueCount; ++i) SetDlgItemText(kAtaControls[i], TwoDecimalText(shown[i]));
  // Only metric units replace the labels. In imperial the texts set by OpenSection or the template
  // remain.
  if (!m_imperial) {
    for (int unit : {IDC_ATA_DISTANCE_UNIT, IDC_ATA_REFERENCE_DISTANCE_UNIT, IDC_ATA_REFERENCE_HEIGHT_UNIT,
                     IDC_ATA_LOWEST_UNIT, IDC_ATA_HIGHEST_UNIT})
      SetDlgItemText(unit, m_texts.GetText(kShootingOptionMetres));
  }
  // With wobble only the reference height and its label and unit go, both disabled and hidden.
  // Without it the whole height group is hidden.
  if (m_wobble) {
    for (int id : {IDC_ATA_REFERENCE_HEIGHT, IDC_ATA_REFERENCE_HEIGHT_LABEL, IDC_ATA_REFERENCE_HEIGHT_UNIT}) {
      m_helper.EnableItem(id, false);
      m_helper.ShowItem(id, SW_HIDE);
    }
  } else {
    m_helper.HideGroup(IDC_ATA_HEIGHT_GROUP, 1);
  }
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CATATrapDlg::OnReset(WORD, WORD, HWND, BOOL&) {
  // Any answer but Yes returns to the dialog with the typed values still in place.
  if (m_helper.ShowMessage(m_texts.GetText(kShootingOptionNotice), MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  // Reset and OK both end with 1, so the caller must look at this flag to tell them apart. The
  // typed values are not read, and outputs is not filled.
  reset = true;
  EndDialog(1);
  return 0;
}

LRESULT CATATrapDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  double shown[kAtaValueCount];
  for (int i = 0; i < kAtaValueCount; ++i) shown[i] = m_helper.GetItemDouble(kAtaControls[i]);
  // The checks work on the numbers as typed, in the shown unit. Conversion to stored values comes
  // only after they pass.
  if (!PassesChecks(m_helper, m_texts, AtaTrapChecks(shown, m_wobble, m_imperial))) return 0;
  // Results go to outputs, and inputs keeps the values the dialog was opened with.
  AtaStoredValues(shown, m_wobble, m_imperial, outputs);
  EndDialog(1);
  return 0;
}

LRESULT CATATrapDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

// ---- preferred distance -----------------------------------------------------------------------

CPreferredDistanceDlg::CPreferredDistanceDlg(const CAppData& app, PreferredDistanceTarget* target)
    : distance(app.ShooterToWall), m_target(target) {}

LRESULT CPreferredDistanceDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  OpenSection(m_texts, m_helper, m_hWnd, L"PrefDistance");
  m_imperial = !m_helper.UsesMetricUnits(true);
  // The distance is held in metres and shown in inches for imperial units. At 0.0254 metres to the
  // inch, 2.54 metres shows as 100.00.
  SetDlgItemText(IDC_OPTION_VALUE, TwoDecimalText(m_imperial ? distance / kMetresPerInch : distance));
  SetDlgItemText(IDC_PREFERRED_DISTANCE_UNIT,
                 m_texts.GetText(m_imperial ? kShootingOptionFeetOrInches : kShootingOptionMetres));
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CPreferredDistanceDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  const double shown = m_helper.GetItemDouble(IDC_OPTION_VALUE);
  distance = m_imperial ? shown * kMetresPerInch : shown;
  // The limits are chosen for the unit on screen, since the check reads the field and not the
  // converted distance.
  if (!PassesChecks(m_helper, m_texts, {PreferredDistanceCheck(m_imperial)})) return 0;
  // The anchor point set-up keeps the dialog open while it cannot take the distance.
  if (m_target != nullptr && m_target->ApplyPreferredDistance(distance) == 0) EndDialog(1);
  return 0;
}

LRESULT CPreferredDistanceDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CPreferredDistanceDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"PrefDistance");
  return 0;
}

// ---- wind --------------------------------------------------------------------------------------

CWindDlg::CWindDlg(const CAppData& app)
    : lowestDirection(app.WindDirectionMin),
      highestDirection(app.WindDirectionMax),
      lowestSpeed(app.WindSpeedMin),
      highestSpeed(app.WindSpeedMax) {}

LRESULT CWindDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  OpenSection(m_texts, m_helper, m_hWnd, L"Wind");
  m_imperial = !m_helper.UsesMetricUnits(true);
  // The cast to int drops any fraction, so 12.7 shows as 12. Going through int before UINT keeps a
  // negative value intact, and TRUE makes the control show its sign.
  SetDlgItemInt(IDC_WIND_DIRECTION_LOWEST, static_cast<UINT>(static_cast<int>(lowestDirection)), TRUE);
  SetDlgItemInt(IDC_WIND_DIRECTION_HIGHEST, static_cast<UINT>(static_cast<int>(highestDirection)), TRUE);
  // Metres or feet per second, as the helper shows metres or feet.
  m_helper.SetItemDistance(IDC_WIND_SPEED_LOWEST, lowestSpeed, kUnitFeet);
  m_helper.SetItemDistance(IDC_WIND_SPEED_HIGHEST, highestSpeed, kUnitFeet);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CWindDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  // Read as signed to match the way it was shown. Text that is not a number gives 0, as
  // GetDlgItemInt returns 0 when it cannot convert.
  lowestDirection = static_cast<int>(GetDlgItemInt(IDC_WIND_DIRECTION_LOWEST, nullptr, TRUE));
  highestDirection = static_cast<int>(GetDlgItemInt(IDC_WIND_DIRECTION_HIGHEST, nullptr, TRUE));
  // Speeds are kept in metres per second. At 0.3048 metres to the foot, a typed 10 in imperial
  // units is stored as 3.048, and in metric the factor 1.0 leaves it alone.
  const double factor = m_imperial ? kMetresPerFoot : 1.0;
  lowestSpeed = m_helper.GetItemDouble(IDC_WIND_SPEED_LOWEST) * factor;
  highestSpeed = m_helper.GetItemDouble(IDC_WIND_SPEED_HIGHEST) * factor;
  EndDialog(1);
  return 0;
}

LRESULT CWindDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CWindDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"Wind");
  return 0;
}

// ---- skeet options ------------------------------------------------------------------------------

CSkeetOptionsDlg::CSkeetOptionsDlg(const CAppData& app) : blinkTime(app.BlinkTime) {}

void CSkeetOptionsDlg::EnableBlink(bool focus) {
  // The box is the source of the state, so it must be set before this runs. The value field, its
  // label and its unit follow it together.
  const bool on = OptionChecked(m_hWnd, IDC_OPTION_SWITCH);
  for (int id : {IDC_OPTION_VALUE, IDC_SKEET_BLINK_LABEL, IDC_SKEET_BLINK_UNIT}) m_helper.EnableItem(id, on);
  if (focus) {
    SendDlgItemMessage(IDC_OPTION_VALUE, EM_SETSEL, 0, -1);
    ::SetFocus(GetDlgItem(IDC_OPTION_VALUE));
  }
}

LRESULT CSkeetOptionsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  OpenSection(m_texts, m_helper, m_hWnd, L"SkeetOptions");
  // There is no separate on/off setting: a blink time above 0 means on, and 0 or less opens with
  // the box unchecked.
  CheckDlgButton(IDC_OPTION_SWITCH, blinkTime > 0 ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemText(IDC_OPTION_VALUE, SkeetBlinkText(blinkTime));
  // The opening call passes false, so that only a click on the switch moves the focus to the
  // value.
  EnableBlink(false);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CSkeetOptionsDlg::OnSwitch(WORD, WORD, HWND, BOOL&) {
  EnableBlink(true);
  return 0;
}

LRESULT CSkeetOptionsDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  // The switch and the typed number are folded into the single stored value, the reverse of the
  // test at opening.
  blinkTime = SkeetBlinkStored(OptionChecked(m_hWnd, IDC_OPTION_SWITCH), m_helper.GetItemDouble(IDC_OPTION_VALUE));
  EndDialog(1);
  return 0;
}

LRESULT CSkeetOptionsDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

// ---- remote display -----------------------------------------------------------------------------

CRemoteDisplayDlg::CRemoteDisplayDlg(const CAppData& app)
    : enabled(app.NetworkMode), channel(static_cast<int>(app.NetworkChannel)) {}

// The channel's label, field and button follow the switch together. It runs at opening and after
// each click.
void CRemoteDisplayDlg::EnableChannel() {
  const bool on = OptionChecked(m_hWnd, IDC_OPTION_SWITCH);
  for (int id : {IDC_REMOTE_CHANNEL_LABEL, IDC_OPTION_VALUE, IDC_REMOTE_SECOND_BUTTON}) m_helper.EnableItem(id, on);
}

LRESULT CRemoteDisplayDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  OpenSection(m_texts, m_helper, m_hWnd, L"RemoteDisplay");
  // Any value above 0 counts as on. OK then writes exactly 1 or 0, so another positive value does
  // not survive it.
  CheckDlgButton(IDC_OPTION_SWITCH, enabled > 0 ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(IDC_OPTION_VALUE, static_cast<UINT>(channel), TRUE);
  EnableChannel();
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CRemoteDisplayDlg::OnSwitch(WORD, WORD, HWND, BOOL&) {
  EnableChannel();
  return 0;
}

// Nothing to do: the remote computer's own set-up is not the front end's; the button only answers.
LRESULT CRemoteDisplayDlg::OnSecondButton(WORD, WORD, HWND, BOOL&) { return 0; }

LRESULT CRemoteDisplayDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  const int typed = static_cast<int>(GetDlgItemInt(IDC_OPTION_VALUE, nullptr, TRUE));
  // The channel is tested even when the switch is off. If it is refused, the warning is shown, the
  // dialog stays open, and channel and enabled both keep their old values.
  if (!RemoteChannelAccepted(typed)) {
    m_helper.ShowMessage(m_texts.GetText(kShootingOptionNotice), MB_ICONWARNING);
    return 0;
  }
  channel = typed;
  enabled = OptionChecked(m_hWnd, IDC_OPTION_SWITCH) ? 1 : 0;
  EndDialog(1);
  return 0;
}

// Both fields are assigned only in OnOk, so after Cancel they still hold what the dialog was
// opened with.
LRESULT CRemoteDisplayDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CRemoteDisplayDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"RemoteDisplay");
  return 0;
}
