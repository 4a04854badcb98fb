/*
 * Edits one gun record in a modal dialog. EditNewRifle and EditRifle point m_gun at the record and
 * go through Run, which opens the window; OnInitDialog then fills the lists, the unit labels and
 * the values. The values travel as a RifleGunForm in the units shown: ShowRifleGun makes it from
 * the record and Fill puts it in the controls, then Read collects it, CheckRifleGun judges it and
 * TakeRifleGun writes it back. m_imperial is settled when the window opens and must stay the same
 * until OK, as both directions use it.
 */
#include "modes/win/rifle_dlg.h"

#include "foundation/win/show_help.h"
#include "modes/win/rifle_target_dlg.h"
#include "platform/ui_seam.h"

namespace {

// Messages of section "Rifle": the kind's group title, the unit labels, the twist entries and
// directions, the drag models and the calibre names (an empty name is not listed).
constexpr UINT kRifleDlgRifleGroup = 101;
constexpr UINT kRifleDlgPistolGroup = 102;
constexpr UINT kRifleDlgMetres = 50;
constexpr UINT kRifleDlgSquareMillimetres = 55;
constexpr UINT kRifleDlgYards = 60;
constexpr UINT kRifleDlgSquareInches = 63;
constexpr UINT kRifleDlgInches = 70;
constexpr UINT kRifleDlgMetresPerSecond = 90;
constexpr UINT kRifleDlgFeetPerSecond = 91;
constexpr UINT kRifleDlgLeftHand = 130;
constexpr UINT kRifleDlgRightHand = 131;
constexpr UINT kRifleDlgCustomTwistEntry = 132;
constexpr UINT kRifleDlgBoreAreaEntry = 133;
constexpr UINT kRifleDlgFirstModel = 140;
constexpr int kRifleDlgModels = 8;
constexpr UINT kRifleDlgFirstCalibre = 200;

// As a printf format, %g drops trailing zeros, so 0.5 shows as "0.5" and 100 as "100".
constexpr const wchar_t* kRifleLengthFormat = L"%g";
constexpr const wchar_t* kRifleBcFormat = L"%0.4f";
constexpr const wchar_t* kRifleNoFireFormat = L"%0.2f";
// Square millimetres to two places; square inches need four (0.0246 for a .177 pellet).
constexpr const wchar_t* kRifleBoreMetricFormat = L"%0.2f";
constexpr const wchar_t* kRifleBoreImperialFormat = L"%0.4f";

}  // namespace

// The record is built as a kShotgun and then only its GunType is changed; whatever else the
// constructor set stays until EditNewRifle applies the defaults of the kind.
CRifleDlg::CRifleDlg(const CAppData& settings) : m_owned(std::make_unique<CGunDetails>(settings, gun::kShotgun)) {
  m_owned->GunType = gun::kRifle;
}

// Returns -1 without a window once the owned record is gone, after TakeRifle or EditRifle. The
// record stays owned after Cancel too, so the caller has to look for 1 before taking it.
INT_PTR CRifleDlg::EditNewRifle(int kind) {
  if (!m_owned) return -1;
  rifle_gun::SetNewGunDefaults(*m_owned, kind);
  m_gun = m_owned.get();
  return Run(::GetActiveWindow());
}

// Drops the owned record first, so TakeRifle gives null afterwards. The caller's gun must outlive
// the call; the pointer to it is cleared on return.
INT_PTR CRifleDlg::EditRifle(CGunDetails& gun) {
  m_owned.reset();
  m_gun = &gun;
  const INT_PTR result = Run(::GetActiveWindow());
  m_gun = nullptr;
  return result;
}

INT_PTR CRifleDlg::Run(HWND owner) {
  // A second call while the window is open is refused, and so is one without a record, because
  // OnInitDialog dereferences m_gun.
  if (m_hWnd != nullptr || m_gun == nullptr) return -1;
  m_bModal = true;
  // The modal call passes 0 as its parameter, so StartDialogProc gets the object it serves from
  // the one parked here.
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r =
      vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDD_RIFLE), owner, StartDialogProc, 0);
  // Unparked whatever the outcome, so that no pointer is left behind when the dialog could not be
  // made; clearing m_hWnd lets the next Run pass the check at the top.
  vk::win::ParkCreatingObject(nullptr);
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

void CRifleDlg::FillCombos() {
  // The ratio itself is the entry's data, so Read gets 12 back from "1:12" without parsing the
  // text.
  for (int ratio = rifle_gun::kLongestTwistRatio; ratio >= rifle_gun::kShortestTwistRatio; --ratio) {
    CString entry;
    entry.Format(L"1:%d", ratio);
    m_helper.AddComboItem(IDC_RIFLE_TWIST, entry, ratio);
  }
  m_helper.AddComboItem(IDC_RIFLE_TWIST, m_section.GetText(kRifleDlgCustomTwistEntry), rifle_gun::kCustomTwist);
  m_helper.AddComboItem(IDC_RIFLE_DIRECTION, m_section.GetText(kRifleDlgLeftHand), 0);
  m_helper.AddComboItem(IDC_RIFLE_DIRECTION, m_section.GetText(kRifleDlgRightHand), 1);
  // The data is the index in the calibre table, not the position in the list. If entry 1 has no
  // name, entry 2 becomes the second item but still carries 2.
  for (int entry = 0; entry < rifle_gun::kCalibreCount; ++entry) {
    const CString name = m_section.GetText(kRifleDlgFirstCalibre + static_cast<UINT>(entry));
    if (!name.IsEmpty()) m_helper.AddComboItem(IDC_RIFLE_CALIBRE, name, entry);
  }
  // A bore area typed instead of a calibre.
  m_helper.AddComboItem(IDC_RIFLE_CALIBRE, m_section.GetText(kRifleDlgBoreAreaEntry), rifle_gun::kNoCalibre);
  // Models count from 1 and their messages from 140, so model 1 takes message 140 and model 8
  // message 147.
  for (int model = 1; model <= kRifleDlgModels; ++model)
    m_helper.AddComboItem(IDC_RIFLE_MODEL, m_section.GetText(kRifleDlgFirstModel + static_cast<UINT>(model) - 1),
                          model);
}

// In metric units the lengths and the zero distance share the metres label; in imperial units they
// part into inches and yards.
void CRifleDlg::SetUnitLabels() {
  const UINT length = m_imperial ? kRifleDlgInches : kRifleDlgMetres;
  for (int id : {IDC_RIFLE_BARREL_UNIT, IDC_RIFLE_TWIST_UNIT, IDC_RIFLE_CHAMBER_UNIT, IDC_RIFLE_SIGHT_UNIT})
    SetDlgItemText(id, m_section.GetText(length));
  SetDlgItemText(IDC_RIFLE_BORE_UNIT,
                 m_section.GetText(m_imperial ? kRifleDlgSquareInches : kRifleDlgSquareMillimetres));
  SetDlgItemText(IDC_RIFLE_ZERO_UNIT, m_section.GetText(m_imperial ? kRifleDlgYards : kRifleDlgMetres));
  SetDlgItemText(IDC_RIFLE_VELOCITY_UNIT,
                 m_section.GetText(m_imperial ? kRifleDlgFeetPerSecond : kRifleDlgMetresPerSecond));
}

// The lists must be filled before this, since entries are selected by their data. It sets the
// enabled states itself, because a selection made from code sends no CBN_SELCHANGE and the two
// change handlers do not run.
void CRifleDlg::Fill(const RifleGunForm& f) {
  SetDlgItemText(IDC_RIFLE_NAME, m_gun->name);
  m_helper.SetItemDouble(IDC_RIFLE_BARREL, f.barrelLength, kRifleLengthFormat);
  m_helper.SelectComboByData(IDC_RIFLE_TWIST, f.twistRatio);
  m_helper.SetItemDouble(IDC_RIFLE_TWIST_LENGTH, f.twistLength, kRifleLengthFormat);
  m_helper.EnableItem(IDC_RIFLE_TWIST_LENGTH, f.twistEditable);
  m_helper.EnableItem(IDC_RIFLE_TWIST_UNIT, f.twistEditable);
  m_helper.SelectComboByData(IDC_RIFLE_DIRECTION, f.twistDirection);
  m_helper.SetItemDouble(IDC_RIFLE_CHAMBER, f.chamberLength, kRifleLengthFormat);
  // A calibre with an empty name is not in the list; the selection then fails and the bore area
  // entry is chosen.
  if (m_helper.SelectComboByData(IDC_RIFLE_CALIBRE, f.calibre) < 0)
    m_helper.SelectComboByData(IDC_RIFLE_CALIBRE, rifle_gun::kNoCalibre);
  m_helper.SetItemDouble(IDC_RIFLE_BORE_AREA, f.boreArea,
                         m_imperial ? kRifleBoreImperialFormat : kRifleBoreMetricFormat);
  m_helper.EnableItem(IDC_RIFLE_BORE_AREA, f.calibre == rifle_gun::kNoCalibre);
  m_helper.SetItemDouble(IDC_RIFLE_SIGHT_HEIGHT, f.sightHeight, kRifleLengthFormat);
  m_helper.SetItemDouble(IDC_RIFLE_ZERO_DISTANCE, f.zeroDistance, kRifleLengthFormat);
  // Zero or less is shown as a plain "0" instead of "0.00".
  if (f.noFireSeconds > 0)
    m_helper.SetItemDouble(IDC_RIFLE_NO_FIRE, f.noFireSeconds, kRifleNoFireFormat);
  else
    SetDlgItemText(IDC_RIFLE_NO_FIRE, L"0");
  // The cast keeps the bits of a negative count and TRUE has them printed as signed, so -1 shows
  // as "-1".
  SetDlgItemInt(IDC_RIFLE_SHOT_COUNT, static_cast<UINT>(f.shotCount), TRUE);
  m_helper.SetItemDouble(IDC_RIFLE_VELOCITY, f.velocity, kRifleLengthFormat);
  m_helper.SetItemDouble(IDC_RIFLE_BC, f.bc, kRifleBcFormat);
  // A model outside the list, such as 0 or 9, selects the first entry, and OK would then store
  // model 1.
  if (m_helper.SelectComboByData(IDC_RIFLE_MODEL, f.model) < 0) SendDlgItemMessage(IDC_RIFLE_MODEL, CB_SETCURSEL, 0, 0);
}

// Converts and checks nothing: the numbers stay in the units shown, for CheckRifleGun and
// TakeRifleGun. Combo data that cannot be used is replaced: a negative twist by the custom one, a
// negative calibre by kNoCalibre, a model under 1 by 1, and a direction other than 1 by 0.
RifleGunForm CRifleDlg::Read() {
  RifleGunForm f;
  f.barrelLength = m_helper.GetItemDouble(IDC_RIFLE_BARREL);
  f.twistRatio = static_cast<int>(m_helper.GetComboSelData(IDC_RIFLE_TWIST));
  if (f.twistRatio < 0) f.twistRatio = rifle_gun::kCustomTwist;
  f.twistLength = m_helper.GetItemDouble(IDC_RIFLE_TWIST_LENGTH);
  f.twistDirection = m_helper.GetComboSelData(IDC_RIFLE_DIRECTION) == 1 ? 1 : 0;
  f.chamberLength = m_helper.GetItemDouble(IDC_RIFLE_CHAMBER);
  f.calibre = static_cast<int>(m_helper.GetComboSelData(IDC_RIFLE_CALIBRE));
  if (f.calibre < 0) f.calibre = rifle_gun::kNoCalibre;
  f.boreArea = m_helper.GetItemDouble(IDC_RIFLE_BORE_AREA);
  // Without a success flag, text that is no number reads as 0 and is left to the check.
  f.shotCount = static_cast<int>(GetDlgItemInt(IDC_RIFLE_SHOT_COUNT, nullptr, TRUE));
  f.noFireSeconds = m_helper.GetItemDouble(IDC_RIFLE_NO_FIRE);
  f.sightHeight = m_helper.GetItemDouble(IDC_RIFLE_SIGHT_HEIGHT);
  f.zeroDistance = m_helper.GetItemDouble(IDC_RIFLE_ZERO_DISTANCE);
  f.velocity = m_helper.GetItemDouble(IDC_RIFLE_VELOCITY);
  f.bc = m_helper.GetItemDouble(IDC_RIFLE_BC);
  f.model = static_cast<int>(m_helper.GetComboSelData(IDC_RIFLE_MODEL));
  if (f.model < 1) f.model = 1;
  return f;
}

LRESULT CRifleDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"Rifle");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  // Settled before the labels and values below, which both depend on it.
  m_imperial = !m_helper.UsesMetricUnits();
  SetDlgItemText(IDC_RIFLE_KIND_GROUP,
                 m_section.GetText(m_gun->GunType == gun::kRifle ? kRifleDlgRifleGroup : kRifleDlgPistolGroup));
  FillCombos();
  SetUnitLabels();
  Fill(ShowRifleGun(*m_gun, m_imperial));
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CRifleDlg::OnTwistChanged(WORD, WORD, HWND, BOOL&) {
  const int ratio = static_cast<int>(m_helper.GetComboSelData(IDC_RIFLE_TWIST));
  // The test is "not above" rather than "equal", so data below kCustomTwist opens the length field
  // as well.
  const bool custom = ratio <= rifle_gun::kCustomTwist;
  m_helper.EnableItem(IDC_RIFLE_TWIST_LENGTH, custom);
  m_helper.EnableItem(IDC_RIFLE_TWIST_UNIT, custom);
  // A listed ratio writes its length into the disabled field; going over to the custom entry
  // afterwards leaves that length there as a starting value.
  if (!custom) m_helper.SetItemDouble(IDC_RIFLE_TWIST_LENGTH, TwistLengthShown(ratio, m_imperial), kRifleLengthFormat);
  return 0;
}

LRESULT CRifleDlg::OnCalibreChanged(WORD, WORD, HWND, BOOL&) {
  const int calibre = static_cast<int>(m_helper.GetComboSelData(IDC_RIFLE_CALIBRE));
  // Table entries carry 0 and up, so negative data stands for a typed area.
  const bool typed = calibre < 0;
  m_helper.EnableItem(IDC_RIFLE_BORE_AREA, typed);
  if (!typed) {
    // The chosen calibre's bore area, for the eye; OK stores it from the table.
    CGunDetails shown(*m_gun);
    // Only the copy gets the calibre, so Cancel still leaves the record as it was.
    shown.Calibre = calibre;
    m_helper.SetItemDouble(IDC_RIFLE_BORE_AREA, ShowRifleGun(shown, m_imperial).boreArea,
                           m_imperial ? kRifleBoreImperialFormat : kRifleBoreMetricFormat);
  }
  return 0;
}

LRESULT CRifleDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  const RifleGunForm f = Read();
  // Checked before anything is written to the record. On a fault the handler returns without
  // EndDialog, so the window stays open with what was typed.
  if (const auto fault = CheckRifleGun(f, m_imperial)) {
    WarnRifleValueRange(m_helper, m_section.GetText(fault->label), fault->control, fault->min, fault->max,
                        fault->whole);
    return 0;
  }
  // The name is no part of the form and is not checked: it goes from the field straight into the
  // record.
  m_gun->name = m_helper.GetItemText(IDC_RIFLE_NAME);
  TakeRifleGun(f, m_imperial, *m_gun);
  EndDialog(1);
  return 0;
}

// Esc arrives here too, as IDCANCEL. The result 2 differs from the 1 that callers take as OK.
LRESULT CRifleDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CRifleDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"Rifle");
  return 0;
}
