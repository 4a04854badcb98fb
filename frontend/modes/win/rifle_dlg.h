// CRifleDlg: a rifle's or pistol's settings (template 336, section "Rifle"): name, barrel, twist
// and its direction, chamber, calibre or bore area, shot count, no-fire time, sight height, zero
// distance, muzzle velocity and the bullet's ballistic coefficient with its drag model, in metric
// or imperial units as the settings choose.
//
//   CRifleDlg dlg(settings);
//   if (dlg.EditNewRifle(gun::kPistol) == 1) guns.Add(dlg.TakeRifle());
//   CRifleDlg edit(settings);
//   edit.EditRifle(gun);                           // in place
#pragma once
#include <memory>

#include "data/gun_details.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "modes/rifle_gun_form.h"
#include "platform/win/dialog_impl.h"

class CAppData;

enum RifleDialogControls {
  IDD_RIFLE = 336,
  IDC_RIFLE_BARREL = 1046,
  IDC_RIFLE_TWIST_LENGTH = 1047,
  IDC_RIFLE_CHAMBER = 1048,
  IDC_RIFLE_BORE_AREA = 1049,
  IDC_RIFLE_BC = 1050,
  IDC_RIFLE_VELOCITY = 1091,
  IDC_RIFLE_SIGHT_HEIGHT = 1092,
  IDC_RIFLE_ZERO_DISTANCE = 1093,
  IDC_RIFLE_DIRECTION = 1138,
  IDC_RIFLE_MODEL = 1139,
  IDC_RIFLE_CALIBRE = 1140,
  IDC_RIFLE_TWIST = 1141,
  IDC_RIFLE_SHOT_COUNT = 1198,
  IDC_RIFLE_KIND_GROUP = 1259,
  IDC_RIFLE_NAME = 1378,
  IDC_RIFLE_NO_FIRE = 1433,
  IDC_RIFLE_BARREL_UNIT = 1750,
  IDC_RIFLE_TWIST_UNIT = 1751,
  IDC_RIFLE_CHAMBER_UNIT = 1752,
  IDC_RIFLE_BORE_UNIT = 1753,
  IDC_RIFLE_VELOCITY_UNIT = 1755,
  IDC_RIFLE_SIGHT_UNIT = 1756,
  IDC_RIFLE_ZERO_UNIT = 1757,
};

class CRifleDlg : public CDialogImpl<CRifleDlg> {
 public:
  enum { IDD = IDD_RIFLE };

  // A new gun record of the settings' defaults, a rifle, owned by the dialog.
  explicit CRifleDlg(const CAppData& settings);

  // The owned record as a new gun of the kind (1 rifle, 2 pistol) with its defaults, edited;
  // 1 after OK.
  INT_PTR EditNewRifle(int kind);
  // The given gun edited in place (not owned, forgotten afterwards); 1 after OK.
  INT_PTR EditRifle(CGunDetails& gun);
  // The owned record, given up (null once taken).
  std::unique_ptr<CGunDetails> TakeRifle() { return std::move(m_owned); }

  BEGIN_MSG_MAP(CRifleDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
    COMMAND_HANDLER(IDC_RIFLE_TWIST, CBN_SELCHANGE, OnTwistChanged)
    COMMAND_HANDLER(IDC_RIFLE_CALIBRE, CBN_SELCHANGE, OnCalibreChanged)
  END_MSG_MAP()

 private:
  std::unique_ptr<CGunDetails> m_owned;
  CGunDetails* m_gun = nullptr;  // the record shown: the owned one or the caller's
  CMessageSection m_section;
  CDialogHelper m_helper;
  bool m_imperial = false;

  INT_PTR Run(HWND owner);
  void FillCombos();
  void SetUnitLabels();
  void Fill(const RifleGunForm& form);
  RifleGunForm Read();
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnTwistChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnCalibreChanged(WORD, WORD, HWND, BOOL&);
};
