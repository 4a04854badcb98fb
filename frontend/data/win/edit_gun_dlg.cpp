/*
 * Edits one gun in a modal dialog, with a second dialog for the barrel configuration and
 * distances. The gun is shown through a GunForm of texts and list keys; user changes read that
 * form back, check it and let PreviewPoi supply new texts. StoreGunForm runs only on OK, after a
 * check with all warnings. The advanced dialog keeps its own geometry, which ReadForm adds to the
 * form, so its OK alone does not store it in the gun. m_initialised and m_updating keep the
 * dialog's own writes from starting previews, and the caller must set m_gun before DoModal.
 */
#include "data/win/edit_gun_dlg.h"

#include "data/user_details.h"
#include "data/win/editor_dialogs.h"
#include "foundation/app_data.h"
#include "foundation/cartridge_list.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"

namespace {

using editor_dialogs::ComboSelection;
using editor_dialogs::RunModal;
using editor_dialogs::SelectCombo;

using gun_edit::kBarrels;

void ClearCombo(HWND dialog, int id) { ::SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0); }

// Row 0 applies with metric units and row 1 with inches; the same row limits the distance between
// the barrels and the bead distance.
constexpr double kBarrelDistanceRange[2][2] = {{0.01, 1.1}, {0.5, 4.0}};  // metres; inches

}  // namespace

// ---- the advanced dialog ---------------------------------------------------------------------

INT_PTR CGunAdvancedDlg::DoModal(HWND owner) {
  if (m_hWnd != nullptr) return -1;
  m_bModal = true;
  const INT_PTR r = RunModal(static_cast<CDialogImplBase*>(this), IDD_GUN_ADVANCED, owner, StartDialogProc);
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

LRESULT CGunAdvancedDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"GunAdvanced");
  m_texts.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_texts.GetText(1));
  const UINT unit = m_helper.UsesMetricUnits(true) ? 50 : 70;
  SetDlgItemText(kBarrelDistanceUnit, m_texts.GetText(unit));
  SetDlgItemText(kBeadDistanceUnit, m_texts.GetText(unit));
  ShowConfiguration(geometry.BarrelConfiguration);
  CenterWindow(GetParent());
  return TRUE;
}

// Shows a configuration without storing it: geometry.BarrelConfiguration changes only in OnOk, so
// trying the radio buttons and then cancelling leaves the geometry alone. The lists are rebuilt
// because the barrels' names depend on the configuration: 120 and 121 over and under, 122 and 123
// otherwise.
void CGunAdvancedDlg::ShowConfiguration(int configuration) {
  CheckRadioButton(kOverAndUnder, kSingleBarrel,
                   configuration == 0   ? kOverAndUnder
                   : configuration == 1 ? kSideBySide
                                        : kSingleBarrel);
  // Over and under: upper and lower barrel; otherwise left and right.
  const UINT first = configuration == 0 ? 120 : 122;
  ClearCombo(m_hWnd, kLaserBarrel);
  ClearCombo(m_hWnd, kFirstFire);
  m_helper.AddComboItem(kLaserBarrel, m_texts.GetText(first), 1);
  m_helper.AddComboItem(kLaserBarrel, m_texts.GetText(first + 1), 2);
  m_helper.AddComboItem(kLaserBarrel, m_texts.GetText(124), 3);
  m_helper.AddComboItem(kFirstFire, m_texts.GetText(first), 1);
  m_helper.AddComboItem(kFirstFire, m_texts.GetText(first + 1), 2);
  // Selection goes by the data 1, 2 or 3 and not by text, so the held barrel stays selected under
  // its new name.
  m_helper.SelectComboByData(kLaserBarrel, geometry.BarrelWithLaser);
  m_helper.SelectComboByData(kFirstFire, geometry.FirstFireBarrel);
  const bool metric = m_helper.UsesMetricUnits();
  const double scale = metric ? 1.0 : kMetresPerInch;
  // The geometry is held in metres; dividing by the metres per inch gives the shown value, so
  // 0.0508 m appears as 2.000 inches.
  m_helper.SetItemDouble(kBarrelDistance, geometry.DistanceBetweenBarrels / scale, L"%0.3f");
  m_helper.SetItemDouble(kBeadDistance, geometry.BeadBarrelDistance / scale, L"%0.3f");
  // The qualified constant is a configuration value. The unqualified kSingleBarrel used above is
  // the radio button's id, and the two must not be exchanged.
  const bool twoBarrels = configuration != gun::kSingleBarrel;
  for (int id : {kLaserBarrel, kFirstFire, kBarrelDistance}) m_helper.EnableItem(id, twoBarrels);
  // This comes last, since the lines above enable controls again each time a configuration is
  // shown.
  if (m_readOnly) {
    m_helper.SetReadOnly();
    m_helper.EnableItem(IDOK, false);
  }
}

LRESULT CGunAdvancedDlg::OnConfiguration(WORD, WORD id, HWND, BOOL&) {
  // The held distances come back: what was typed is dropped.
  ShowConfiguration(id == kOverAndUnder ? 0 : id == kSideBySide ? 1 : 2);
  return 0;
}

LRESULT CGunAdvancedDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  if (m_readOnly) return 0;
  const bool metric = m_helper.UsesMetricUnits();
  const double* range = kBarrelDistanceRange[metric ? 0 : 1];
  const bool single = IsDlgButtonChecked(kSingleBarrel) == BST_CHECKED;
  // With a single barrel the distance field is disabled, so its content is not checked; the bead
  // distance is checked for every configuration.
  if (!single && !m_helper.ValidateFloatRange(kBarrelDistance, m_texts.GetText(103), range[0], range[1], true))
    return 0;
  if (!m_helper.ValidateFloatRange(kBeadDistance, m_texts.GetText(104), range[0], range[1], true)) return 0;
  geometry.BarrelConfiguration = IsDlgButtonChecked(kOverAndUnder) == BST_CHECKED ? 0
                                 : IsDlgButtonChecked(kSideBySide) == BST_CHECKED ? 1
                                                                                  : 2;
  const double scale = metric ? 1.0 : kMetresPerInch;
  // The texts are stored as they stand, with the decimals shown: in metric units a held 0.0254 m
  // appears as 0.025 and is stored so. For a single barrel the disabled field still holds the
  // distance ShowConfiguration wrote.
  geometry.DistanceBetweenBarrels = TextToReal(m_helper.GetItemText(kBarrelDistance)) * scale;
  geometry.BeadBarrelDistance = TextToReal(m_helper.GetItemText(kBeadDistance)) * scale;
  geometry.BarrelWithLaser = static_cast<int>(m_helper.GetComboSelData(kLaserBarrel));
  geometry.FirstFireBarrel = static_cast<int>(m_helper.GetComboSelData(kFirstFire));
  // A value below 1 names no barrel, so it becomes barrel 1.
  if (geometry.BarrelWithLaser < 1) geometry.BarrelWithLaser = 1;
  if (geometry.FirstFireBarrel < 1) geometry.FirstFireBarrel = 1;
  EndDialog(IDOK);
  return 0;
}

LRESULT CGunAdvancedDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(IDCANCEL);
  return 0;
}

LRESULT CGunAdvancedDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"GunAdvanced");
  return 0;
}

// ---- the gun dialog --------------------------------------------------------------------------

INT_PTR CEditGunDlg::DoModal(HWND owner) {
  if (m_hWnd != nullptr || m_gun == nullptr) return -1;
  m_bModal = true;
  // Both flags belong to the window, not to the object. A second run starts with unfilled
  // controls, where a preview would read nonsense, and with the top group visible again.
  m_initialised = false;
  m_topGroupHidden = false;
  const INT_PTR r = RunModal(static_cast<CDialogImplBase*>(this), IDD_EDIT_GUN, owner, StartDialogProc);
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

// Looks only through the second barrel's controls; every other id counts as barrel 0, even one
// that belongs to neither barrel.
int CEditGunDlg::BarrelOf(int id) {
  const auto& b = kBarrels[1];
  for (int i : {b.choke, b.make, b.cartridge, b.velocity, b.shotWeight, b.shotSize, b.percentage})
    if (i == id) return 1;
  return 0;
}

LRESULT CEditGunDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  // Held until the end of this handler, because filling the edits raises the same notifications as
  // typing.
  m_updating = true;
  m_texts.LoadSubSection(RootMessageSection, L"Gun");
  m_texts.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_texts.GetText(gun_edit::kCaption));
  m_units.imperial = !m_helper.UsesMetricUnits(true);
  m_units.poiFormat = TheAppData.POIFormat;

  // Sharing, and whose gun it is.
  if (m_shooter != nullptr) {
    m_texts.SetStringItem(1, m_shooter->name);
    m_helper.AddComboItem(gun_edit::kSharing, m_texts.GetTextWithItems(gun_edit::kSharedByAll), 1);
    const UINT own = m_shooter->name.IsEmpty() ? gun_edit::kOwnerOnlyUnnamed : gun_edit::kOwnerOnly;
    m_helper.AddComboItem(gun_edit::kSharing, m_texts.GetTextWithItems(own), 0);
    m_helper.SelectComboByData(gun_edit::kSharing, m_gun->Sharing);
    // A gun that is not in the shooter's list opens read-only unless the caller allows it. This is
    // decided before the form is filled, as the later steps branch on the flag.
    if (!m_shooter->HasGun(m_gun) && !m_allowForeignGun) m_readOnly = true;
  } else {
    m_helper.EnableItem(gun_edit::kSharing, false);
  }

  FillCombos();
  const GunForm form = FillGunForm(*m_gun, m_units);
  // Kept for ReadForm: a choke key missing from the list leaves the combo unselected, and the
  // barrel must still get its old key back.
  for (int i = 0; i < 2; ++i) m_keptChoke[i] = form.barrels[i].choke;
  ShowForm(form);
  // The gauge is held as text and not as a key, so the entry is found by comparing the gun's text
  // with the texts the combo shows. FillCombos must have run.
  std::vector<CString> gauges;
  for (int i = 0; i < gun_edit::kGauges; ++i) gauges.push_back(m_helper.GetComboItemText(gun_edit::kGauge, i));
  SelectCombo(m_hWnd, gun_edit::kGauge, GaugeEntry(gauges, m_gun->gauge));
  for (int i = 0; i < 2; ++i) FillMakes(i);

  // Only metric units replace the labels; with imperial units the texts already in the dialog
  // stay.
  if (!m_units.imperial) {
    SetDlgItemText(gun_edit::kBarrelLengthUnit, m_texts.GetText(gun_edit::kLengthUnitMetric));
    for (const auto& b : kBarrels) {
      SetDlgItemText(b.velocityUnit, m_texts.GetText(gun_edit::kVelocityUnitMetric));
      SetDlgItemText(b.poiDistanceUnit, m_texts.GetText(gun_edit::kLengthUnitMetric));
      SetDlgItemText(b.heightUnit, m_texts.GetText(gun_edit::kLengthUnitMetric));
    }
  }
  for (const auto& b : kBarrels)
    ::SendDlgItemMessageW(m_hWnd, b.percentage, EM_LIMITTEXT, gun_edit::kPercentageLimit, 0);
  m_helper.EnableItem(IDOK, !m_gun->name.IsEmpty());

  if (m_readOnly) {
    m_helper.SetReadOnly();
    m_helper.EnableItem(IDOK, false);
    // Advanced stays open in a read-only dialog so that the geometry can be looked at; the
    // advanced dialog gets the same flag and refuses OK.
    m_helper.EnableItem(gun_edit::kAdvanced, true);
    m_helper.ShowItem(gun_edit::kReadOnlyNote, SW_SHOW);
    SetDlgItemText(gun_edit::kReadOnlyNote, m_texts.GetText(gun_edit::kReadOnly));
  } else {
    EnablePoiEdits();
  }
  // The configuration and the titles below are taken from this copy and not from the gun, so it is
  // loaded first. ApplyConfiguration then sets the points-of-impact edits again by the loaded
  // geometry.
  m_advanced.LoadFromGun(*m_gun);
  m_advanced.SetReadOnly(m_readOnly);
  m_initialised = true;
  ApplyConfiguration();
  ShowBarrelTitles();
  m_updating = false;
  CenterWindow(GetParent());
  return TRUE;
}

// Gauges, shot weights and shot sizes carry their offset from the first message as data, which
// lets Check find the name again: weight 2 is message kFirstShotWeight + 2. Chokes carry their
// key, and take their own name when they have no message.
void CEditGunDlg::FillCombos() {
  for (int i = 0; i < gun_edit::kGauges; ++i)
    m_helper.AddComboItem(gun_edit::kGauge, m_texts.GetText(gun_edit::kFirstGauge + static_cast<UINT>(i)), i);
  const std::vector<ChokeEntry> chokes = ChokeEntries(TheAppData);
  for (const auto& b : kBarrels) {
    for (const ChokeEntry& c : chokes)
      m_helper.AddComboItem(b.choke, c.message != 0 ? CString(m_texts.GetText(c.message)) : c.name, c.key);
    for (int i = 0; i < gun_edit::kShotWeights; ++i)
      m_helper.AddComboItem(b.shotWeight, m_texts.GetText(gun_edit::kFirstShotWeight + static_cast<UINT>(i)), i);
    for (int i = 0; i < gun_edit::kShotSizes; ++i)
      m_helper.AddComboItem(b.shotSize, m_texts.GetText(gun_edit::kFirstShotSize + static_cast<UINT>(i)), i);
  }
}

// Entry 0 stands for all makes, so the catalogue's makes start at entry 1: a selected value of 2
// means makes.makes[1]. Without a chosen make the cartridge list is emptied and disabled, which
// ReadForm takes as no cartridge.
void CEditGunDlg::FillMakes(int barrel) {
  const gun_edit::BarrelControls& b = kBarrels[barrel];
  ClearCombo(m_hWnd, b.make);
  m_helper.AddComboItem(b.make, m_texts.GetText(gun_edit::kAllMakes), 0);
  CartridgeMakes makes;
  if (TheAppData.cartridges) makes = ListCartridgeMakes(*TheAppData.cartridges, m_gun->barrels[barrel].cartridge);
  int data = 1;
  for (const CString& make : makes.makes) m_helper.AddComboItem(b.make, make, data++);
  SelectCombo(m_hWnd, b.make, makes.selected);
  if (makes.selected > 0) {
    FillCartridges(barrel, makes.makes[static_cast<size_t>(makes.selected - 1)], m_gun->barrels[barrel].cartridge);
  } else {
    ClearCombo(m_hWnd, b.cartridge);
    m_helper.EnableItem(b.cartridge, false);
  }
}

// The data is the record's Index, by which ApplyCartridge finds the cartridge again. A wanted
// value of 0 selects nothing, and the list is enabled in every case, so a caller that wants it
// closed must disable it afterwards.
void CEditGunDlg::FillCartridges(int barrel, const CString& make, int wanted) {
  const int id = kBarrels[barrel].cartridge;
  ClearCombo(m_hWnd, id);
  if (TheAppData.cartridges) {
    for (const CartridgeRecord* c : CartridgesOfMake(*TheAppData.cartridges, make)) {
      const int entry = m_helper.AddComboItem(id, c->model, c->Index);
      if (wanted != 0 && c->Index == wanted) SelectCombo(m_hWnd, id, entry);
    }
  }
  m_helper.EnableItem(id, true);
}

void CEditGunDlg::ApplyCartridge(int barrel) {
  const gun_edit::BarrelControls& b = kBarrels[barrel];
  const CartridgeRecord* cartridge =
      TheAppData.cartridges && ComboSelection(m_hWnd, b.cartridge) != CB_ERR
          ? TheAppData.cartridges->FindEntryByKey(static_cast<int>(m_helper.GetComboSelData(b.cartridge)))
          : nullptr;
  // Without a catalogue, a selection or a matching record, the weight, size and velocity stay as
  // they are.
  if (cartridge == nullptr) return;
  // The global function computes the load in the shown units. The leading colons are needed
  // because this method has the same name and hides it.
  const CartridgeLoad load = ::ApplyCartridge(*cartridge, m_units.imperial);
  // OnFreeLoad ignores changes while the flag is set; otherwise it could take these writes for a
  // load of the user's own and drop the cartridge just chosen. The callers start the preview
  // themselves.
  m_updating = true;
  m_helper.SelectComboByData(b.shotWeight, load.shotWeight);
  m_helper.SelectComboByData(b.shotSize, load.shotSize);
  SetDlgItemText(b.velocity, load.velocity);
  m_updating = false;
}

// Fills neither the sharing, the gauge, the make nor the cartridge; OnInitDialog sets those.
// Percentage and height are both written, whichever of the two options is checked.
void CEditGunDlg::ShowForm(const GunForm& form) {
  SetDlgItemText(gun_edit::kName, form.name);
  SetDlgItemText(gun_edit::kBarrelLength, form.barrelLength);
  for (int i = 0; i < 2; ++i) {
    const gun_edit::BarrelControls& b = kBarrels[i];
    const GunBarrelForm& f = form.barrels[i];
    // A choke the list does not hold: nothing selected, and the barrel keeps its key.
    if (m_helper.SelectComboByData(b.choke, f.choke) < 0) SelectCombo(m_hWnd, b.choke, -1);
    m_helper.SelectComboByData(b.shotWeight, f.shotWeight);
    m_helper.SelectComboByData(b.shotSize, f.shotSize);
    SetDlgItemText(b.velocity, f.velocity);
    SetDlgItemText(b.poiDistance, f.poiDistance);
    CheckDlgButton(b.percentOption, f.poiOption == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(b.heightOption, f.poiOption == 0 ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(b.percentage, f.poiPercentage);
    SetDlgItemText(b.height, f.poiHeight);
  }
}

GunForm CEditGunDlg::ReadForm() const {
  GunForm form;
  form.name = m_helper.GetItemText(gun_edit::kName);
  form.sharing = m_shooter != nullptr && ComboSelection(m_hWnd, gun_edit::kSharing) != CB_ERR
                     ? static_cast<int>(m_helper.GetComboSelData(gun_edit::kSharing))
                     : m_gun->Sharing;
  form.barrelLength = m_helper.GetItemText(gun_edit::kBarrelLength);
  form.gauge = m_helper.GetComboItemText(gun_edit::kGauge, ComboSelection(m_hWnd, gun_edit::kGauge));
  for (int i = 0; i < 2; ++i) {
    const gun_edit::BarrelControls& b = kBarrels[i];
    GunBarrelForm& f = form.barrels[i];
    f.choke = ComboSelection(m_hWnd, b.choke) == CB_ERR ? m_keptChoke[i]
                                                        : static_cast<int>(m_helper.GetComboSelData(b.choke));
    // The enabled state counts too, because a disabled cartridge list means that no make is
    // chosen, whatever entry it may still hold.
    const bool cartridge =
        ::IsWindowEnabled(::GetDlgItem(m_hWnd, b.cartridge)) && ComboSelection(m_hWnd, b.cartridge) != CB_ERR;
    f.cartridge = cartridge ? static_cast<int>(m_helper.GetComboSelData(b.cartridge)) : 0;
    f.shotWeight =
        ComboSelection(m_hWnd, b.shotWeight) == CB_ERR ? -1 : static_cast<int>(m_helper.GetComboSelData(b.shotWeight));
    f.shotSize =
        ComboSelection(m_hWnd, b.shotSize) == CB_ERR ? -1 : static_cast<int>(m_helper.GetComboSelData(b.shotSize));
    f.velocity = m_helper.GetItemText(b.velocity);
    f.poiDistance = m_helper.GetItemText(b.poiDistance);
    f.poiOption = IsDlgButtonChecked(b.percentOption) == BST_CHECKED ? 1 : 0;
    f.poiPercentage = m_helper.GetItemText(b.percentage);
    f.poiHeight = m_helper.GetItemText(b.height);
  }
  form.geometry = m_advanced.geometry;
  return form;
}

// For each barrel only the edit of the checked option is open: with the percentage option the
// percentage can be typed and the height cannot. A single barrel closes both edits of the second
// one.
void CEditGunDlg::EnablePoiEdits() {
  if (m_readOnly) return;
  const bool single = m_advanced.geometry.BarrelConfiguration == gun::kSingleBarrel;
  for (int i = 0; i < 2; ++i) {
    const gun_edit::BarrelControls& b = kBarrels[i];
    const bool on = i == 0 || !single;
    m_helper.EnableItem(b.percentage, on && IsDlgButtonChecked(b.percentOption) == BST_CHECKED);
    m_helper.EnableItem(b.height, on && IsDlgButtonChecked(b.heightOption) == BST_CHECKED);
  }
}

void CEditGunDlg::ApplyConfiguration() {
  const bool editable = (m_modeFlags & kNameEditable) != 0 && !m_readOnly;
  m_helper.SetItemReadOnly(gun_edit::kName, !editable);
  if ((m_modeFlags & kKeepNotCompleted) == 0) {
    m_helper.ShowItem(gun_edit::kNotCompleted, SW_HIDE);
    m_helper.EnableItem(gun_edit::kNotCompleted, false);
  }
  // This method runs again after every OK in the advanced dialog, so the flag limits HideGroup to
  // one call per window.
  if ((m_modeFlags & kHideTopGroup) != 0 && !m_topGroupHidden) {
    m_helper.HideGroup(gun_edit::kTopGroup, 1);
    m_topGroupHidden = true;
  }
  if (m_readOnly) return;
  const bool twoBarrels = m_advanced.geometry.BarrelConfiguration != gun::kSingleBarrel;
  // Switches the second barrel's whole group without regard to make or option. It must come before
  // the two steps that close the cartridge list and the unused edit again.
  for (int id : Barrel2GroupControls()) m_helper.EnableItem(id, twoBarrels);
  if (twoBarrels) {
    // The cartridge list only while a make is chosen; the POI edits by their option.
    const gun_edit::BarrelControls& b = kBarrels[1];
    m_helper.EnableItem(b.cartridge, ComboSelection(m_hWnd, b.make) > 0);
  }
  EnablePoiEdits();
}

void CEditGunDlg::ShowBarrelTitles() {
  const auto titles = BarrelTitleMessages(m_advanced.geometry.BarrelConfiguration, m_advanced.geometry.FirstFireBarrel);
  const CString first = m_texts.GetText(titles.first);
  const CString second = m_texts.GetText(titles.second);
  // Both names are set before either title is formatted, so each title can use either item.
  m_texts.SetStringItem(1, first);
  m_texts.SetStringItem(2, second);
  SetDlgItemText(gun_edit::kBarrel1Group, m_texts.GetTextWithItems(gun_edit::kBarrel1Title));
  SetDlgItemText(gun_edit::kBarrel2Group, m_texts.GetTextWithItems(gun_edit::kBarrel2Title));
}

// With warn false, length and range failures only return false, so a half-typed number does not
// interrupt the preview. A load without pellets and a duplicate name are reported in either case.
bool CEditGunDlg::Check(const GunForm& form, bool warn) {
  const GunCheck check = CheckGunForm(form, TheAppData, m_units, m_shooter, m_gun);
  switch (check.kind) {
    case GunCheck::kValid:
      return true;
    case GunCheck::kNoPellets: {
      const CString weight = m_texts.GetText(gun_edit::kFirstShotWeight + static_cast<UINT>(check.shotWeight));
      const CString size = m_texts.GetText(gun_edit::kFirstShotSize + static_cast<UINT>(check.shotSize));
      m_texts.SetIntItem(1, check.barrel);
      m_texts.SetStringItem(2, weight);
      m_texts.SetStringItem(3, size);
      m_texts.ShowMessageBox(m_hWnd, gun_edit::kNoPellets, gun_edit::kCaption, MB_ICONEXCLAMATION);
      return false;
    }
    case GunCheck::kDuplicateName:
      m_texts.SetStringItem(1, form.name);
      m_texts.ShowMessageBox(m_hWnd, gun_edit::kDuplicateName, gun_edit::kCaption, MB_ICONEXCLAMATION);
      ::SendDlgItemMessageW(m_hWnd, gun_edit::kName, EM_SETSEL, 0, -1);
      ::SetFocus(GetDlgItem(gun_edit::kName));
      return false;
    case GunCheck::kTextLength:
      if (warn)
        m_helper.ShowLengthWarning(m_texts.GetText(check.label), static_cast<int>(check.min),
                                   static_cast<int>(check.max));
      return false;
    case GunCheck::kIntRange:
    case GunCheck::kRealRange:
      if (warn)
        m_helper.ShowRangeWarning(check.control, m_texts.GetText(check.label), check.min, check.max,
                                  check.kind == GunCheck::kIntRange);
      return false;
  }
  return false;
}

void CEditGunDlg::Preview() {
  // Handlers call this freely; the test here drops the calls that come from the dialog's own
  // writes or from a dialog not yet filled.
  if (!m_initialised || m_updating) return;
  const GunForm form = ReadForm();
  // While the form fails the check, the texts of the last preview stay.
  if (!Check(form, false)) return;
  const std::vector<PreviewText> texts = PreviewPoi(form, m_units, *m_gun, TheAppData, m_poi, m_shooter, m_eyeHeight);
  // The rewritten texts must not start another preview.
  m_initialised = false;
  m_updating = true;
  // A message number other than 0 takes precedence over the literal text.
  for (const PreviewText& t : texts)
    SetDlgItemText(t.control, t.message != 0 ? CString(m_texts.GetText(t.message)) : t.text);
  m_updating = false;
  m_initialised = true;
}

LRESULT CEditGunDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  if (m_readOnly) return 0;
  const GunForm form = ReadForm();
  if (!Check(form, true)) return 0;
  // The form is stored first, because the angles are then computed from the gun itself.
  StoreGunForm(form, m_units, *m_gun);
  m_poi.UpdatePoiAngles(*m_gun, m_shooter, m_eyeHeight, 3, m_gun->FirstFireBarrel);
  EndDialog(IDOK);
  return 0;
}

LRESULT CEditGunDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(IDCANCEL);
  return 0;
}

LRESULT CEditGunDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"Gun");
  return 0;
}

LRESULT CEditGunDlg::OnNotCompleted(WORD, WORD, HWND, BOOL&) {
  m_helper.ShowNotCompleted(m_hWnd);
  return 0;
}

LRESULT CEditGunDlg::OnAdvanced(WORD, WORD, HWND, BOOL&) {
  if (m_advanced.DoModal(m_hWnd) != IDOK) return 0;
  ShowBarrelTitles();
  // Must run before the preview, as ReadForm looks at whether the cartridge lists are enabled.
  ApplyConfiguration();
  Preview();
  return 0;
}

LRESULT CEditGunDlg::OnNameUpdate(WORD, WORD, HWND, BOOL&) {
  // The test keeps OK disabled for a read-only gun when its name is written into the field.
  if (!m_readOnly) m_helper.EnableItem(IDOK, m_helper.GetItemTextLength(gun_edit::kName) > 0);
  return 0;
}

LRESULT CEditGunDlg::OnPreviewEdit(WORD, WORD, HWND, BOOL&) {
  Preview();
  return 0;
}

LRESULT CEditGunDlg::OnPercentageUpdate(WORD, WORD id, HWND, BOOL&) {
  // Only this format rewrites what is typed. While the dialog itself writes the field, the text is
  // left alone.
  if (m_units.poiFormat == 1 && !m_updating) {
    const CString typed = m_helper.GetItemText(id);
    const RatioText ratio = RewriteRatio(typed);
    // Text that is already in its final form is not written again, which would move the caret for
    // nothing.
    if (ratio.rewritten && ratio.text.Compare(typed) != 0) {
      // SetDlgItemText raises the update notification again before it returns; the flag stops that
      // inner call from rewriting or previewing. The caret is set afterwards, since new text puts
      // it at the start.
      m_updating = true;
      SetDlgItemText(id, ratio.text);
      ::SendDlgItemMessageW(m_hWnd, id, EM_SETSEL, static_cast<WPARAM>(ratio.caret), ratio.caret);
      m_updating = false;
    }
  }
  Preview();
  return 0;
}

LRESULT CEditGunDlg::OnFreeLoad(WORD, WORD id, HWND, BOOL&) {
  if (m_updating) return 0;
  // A load of the user's own: no catalogue cartridge any more.
  const gun_edit::BarrelControls& b = kBarrels[BarrelOf(id)];
  // The make goes back to all makes, and the cartridge list loses its selection and is disabled,
  // so the preview and OK read cartridge 0 for this barrel.
  m_updating = true;
  SelectCombo(m_hWnd, b.make, 0);
  SelectCombo(m_hWnd, b.cartridge, -1);
  m_helper.EnableItem(b.cartridge, false);
  m_updating = false;
  Preview();
  return 0;
}

LRESULT CEditGunDlg::OnChokeChange(WORD, WORD, HWND, BOOL&) {
  Preview();
  return 0;
}

LRESULT CEditGunDlg::OnCartridgeChange(WORD, WORD id, HWND, BOOL&) {
  if (m_updating) return 0;
  // The load is copied into the fields before the preview, which reads weight, size and velocity
  // from them.
  ApplyCartridge(BarrelOf(id));
  Preview();
  return 0;
}

LRESULT CEditGunDlg::OnMakeChange(WORD, WORD id, HWND, BOOL&) {
  if (m_updating) return 0;
  const int barrel = BarrelOf(id);
  const gun_edit::BarrelControls& b = kBarrels[barrel];
  const int entry = ComboSelection(m_hWnd, b.make);
  m_updating = true;
  FillCartridges(barrel, entry > 0 ? m_helper.GetComboItemText(b.make, entry) : CString(), 0);
  // Follows FillCartridges, which enables the list even for entry 0, where no make is chosen.
  m_helper.EnableItem(b.cartridge, entry > 0);
  SelectCombo(m_hWnd, b.cartridge, 0);
  // Cleared before ApplyCartridge, which sets and clears the flag itself. It is a plain flag and
  // not a counter, so a nested use would end the protection early.
  m_updating = false;
  ApplyCartridge(barrel);
  Preview();
  return 0;
}

LRESULT CEditGunDlg::OnPoiOption(WORD, WORD, HWND, BOOL&) {
  // Opens the edit of the newly checked option and closes the other; the preview then reads the
  // option from the same buttons.
  EnablePoiEdits();
  Preview();
  return 0;
}
