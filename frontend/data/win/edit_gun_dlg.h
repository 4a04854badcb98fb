// CEditGunDlg: one shotgun (template 221, section "Gun"): name, sharing, barrel length and gauge,
// and for each barrel its choke, a catalogue cartridge or a load of its own, and its point of
// impact, previewed while the user types. CGunAdvancedDlg (template 288, section "GunAdvanced")
// edits the barrel geometry for it. Nothing reaches the gun before OK.
//
//   CEditGunDlg dlg(mainViewPoi);          // the owner's first 3D view computes the POI
//   dlg.m_shooter = user;                  // owner of the gun list, or none
//   dlg.m_gun = &gun;
//   dlg.m_allowForeignGun = false;         // another shooter's gun opens read-only
//   if (dlg.DoModal(owner) == IDOK) save();
#pragma once
#include <vector>

#include "data/gun_edit_core.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

enum EditGunTemplates {
  IDD_EDIT_GUN = 221,
  IDD_GUN_ADVANCED = 288,
};

class CGunAdvancedDlg : public CDialogImpl<CGunAdvancedDlg> {
 public:
  enum { IDD = IDD_GUN_ADVANCED };
  enum Control : int {
    kOverAndUnder = 1518,
    kSideBySide = 1519,
    kSingleBarrel = 1522,
    kBarrelDistance = 1378,
    kBeadDistance = 1379,
    kBarrelDistanceUnit = 1520,
    kBeadDistanceUnit = 1521,
    kLaserBarrel = 1138,
    kFirstFire = 1139,
  };

  // The five fields held between runs.
  GunGeometry geometry;

  void LoadFromGun(const CGunDetails& gun) { geometry = GunGeometry::Of(gun); }
  void StoreToGun(CGunDetails& gun) const { geometry.StoreTo(gun); }
  void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
  bool IsReadOnly() const { return m_readOnly; }

  // 1 OK (the fields changed), 2 Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND owner);

  BEGIN_MSG_MAP(CGunAdvancedDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(kOverAndUnder, BN_CLICKED, OnConfiguration)
    COMMAND_HANDLER(kSideBySide, BN_CLICKED, OnConfiguration)
    COMMAND_HANDLER(kSingleBarrel, BN_CLICKED, OnConfiguration)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  CMessageSection m_texts;
  CDialogHelper m_helper;
  bool m_readOnly = false;

  void ShowConfiguration(int configuration);
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnConfiguration(WORD, WORD id, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};

class CEditGunDlg : public CDialogImpl<CEditGunDlg> {
 public:
  enum { IDD = IDD_EDIT_GUN };
  enum ModeFlags : unsigned {
    kNameEditable = 1,
    kHideTopGroup = 2,
    kKeepNotCompleted = 8,
  };

  // The main window's first 3D view: it computes the point of impact.
  explicit CEditGunDlg(PoiCalculator& poi) : m_poi(poi) {}

  CUserDetails* m_shooter = nullptr;  // owner of the gun list, or none
  CGunDetails* m_gun = nullptr;       // edited; written only on OK
  double m_eyeHeight = 0;             // metres, without a shooter
  unsigned m_modeFlags = kNameEditable;
  bool m_allowForeignGun = true;

  // 1 OK (the gun holds the new values and fresh POI angles), 2 Cancel, -1 without a gun or
  // when the dialog cannot be made.
  INT_PTR DoModal(HWND owner);
  bool IsReadOnly() const { return m_readOnly; }
  CGunAdvancedDlg& Advanced() { return m_advanced; }

  BEGIN_MSG_MAP(CEditGunDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
    COMMAND_ID_HANDLER(gun_edit::kNotCompleted, OnNotCompleted)
    COMMAND_ID_HANDLER(gun_edit::kAdvanced, OnAdvanced)
    COMMAND_HANDLER(gun_edit::kName, EN_UPDATE, OnNameUpdate)
    COMMAND_HANDLER(gun_edit::kBarrelLength, EN_UPDATE, OnPreviewEdit)
    COMMAND_HANDLER(1056, EN_UPDATE, OnPreviewEdit)
    COMMAND_HANDLER(1057, EN_UPDATE, OnPreviewEdit)
    COMMAND_HANDLER(1061, EN_UPDATE, OnPreviewEdit)
    COMMAND_HANDLER(1065, EN_UPDATE, OnPreviewEdit)
    COMMAND_HANDLER(1060, EN_UPDATE, OnPercentageUpdate)
    COMMAND_HANDLER(1064, EN_UPDATE, OnPercentageUpdate)
    COMMAND_HANDLER(1050, EN_UPDATE, OnFreeLoad)
    COMMAND_HANDLER(1051, EN_UPDATE, OnFreeLoad)
    COMMAND_RANGE_CODE_HANDLER(1052, 1055, CBN_SELCHANGE, OnFreeLoad)
    COMMAND_HANDLER(1048, CBN_SELCHANGE, OnChokeChange)
    COMMAND_HANDLER(1049, CBN_SELCHANGE, OnChokeChange)
    COMMAND_HANDLER(1066, CBN_SELCHANGE, OnCartridgeChange)
    COMMAND_HANDLER(1067, CBN_SELCHANGE, OnCartridgeChange)
    COMMAND_HANDLER(1568, CBN_SELCHANGE, OnMakeChange)
    COMMAND_HANDLER(1569, CBN_SELCHANGE, OnMakeChange)
    COMMAND_RANGE_CODE_HANDLER(1058, 1059, BN_CLICKED, OnPoiOption)
    COMMAND_RANGE_CODE_HANDLER(1062, 1063, BN_CLICKED, OnPoiOption)
  END_MSG_MAP()

 private:
  PoiCalculator& m_poi;
  CMessageSection m_texts;
  CDialogHelper m_helper;
  CGunAdvancedDlg m_advanced;
  GunEditUnits m_units;
  bool m_readOnly = false;
  bool m_initialised = false;  // previews run only once the dialog is filled
  bool m_updating = false;     // the dialog itself writes a control: no change handling
  int m_keptChoke[2] = {};     // a barrel's choke while none of the list is chosen
  bool m_topGroupHidden = false;

  static int BarrelOf(int id);
  void FillCombos();
  void FillMakes(int barrel);
  void FillCartridges(int barrel, const CString& make, int wanted);
  void ApplyCartridge(int barrel);
  void ShowForm(const GunForm& form);
  GunForm ReadForm() const;
  void EnablePoiEdits();
  void ApplyConfiguration();
  void ShowBarrelTitles();
  void Preview();
  // Shows the warning of a failed check (183 and 182 also in the silent mode).
  bool Check(const GunForm& form, bool warn);

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnNotCompleted(WORD, WORD, HWND, BOOL&);
  LRESULT OnAdvanced(WORD, WORD, HWND, BOOL&);
  LRESULT OnNameUpdate(WORD, WORD, HWND, BOOL&);
  LRESULT OnPreviewEdit(WORD, WORD, HWND, BOOL&);
  LRESULT OnPercentageUpdate(WORD, WORD id, HWND, BOOL&);
  LRESULT OnFreeLoad(WORD, WORD id, HWND, BOOL&);
  LRESULT OnChokeChange(WORD, WORD id, HWND, BOOL&);
  LRESULT OnCartridgeChange(WORD, WORD id, HWND, BOOL&);
  LRESULT OnMakeChange(WORD, WORD id, HWND, BOOL&);
  LRESULT OnPoiOption(WORD, WORD, HWND, BOOL&);
};
