// CUserDlg: edits one shooter (template 219, section "EditUser"): name, eye height, handicap,
// password and level, his guns, the online score-card login. The checks and the store at OK are
// UserEditCore's; the gun buttons change his gun list at once, also when the dialog is cancelled
// later.
//
//   CUserDlg dlg(host, poi, callerAccess);
//   dlg.m_user = &shooter; dlg.m_squads = &squads;   // the squads: none, or where renames go
//   if (dlg.DoModal(owner) == 1 && !dlg.m_password.IsEmpty()) write his record (m_level)
#pragma once
#include <memory>

#include "data/user_access_file.h"
#include "data/user_edit_core.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

enum UserDlgControls {
  IDD_EDIT_USER = 219,
  IDC_USER_NAME = 1044,
  IDC_USER_EYE = 1045,
  IDC_USER_EYE_UNIT = 1141,
  IDC_USER_HANDICAP = 1138,
  IDC_USER_PASSWORD_GROUP = 1258,
  IDC_USER_PASSWORD = 1046,
  IDC_USER_CONFIRM = 1047,
  IDC_USER_LEVEL1 = 1257,
  IDC_USER_GUN_GROUP = 1259,
  IDC_USER_GUNS = 1153,
  IDC_USER_NEW_SHOTGUN = 1154,
  IDC_USER_NEW_RIFLE = 1157,
  IDC_USER_NEW_PISTOL = 1158,
  IDC_USER_DELETE_GUN = 1155,
  IDC_USER_EDIT_GUN = 1156,
  IDC_USER_SCORECARDS_GROUP = 1260,
  IDC_USER_SCORECARDS_PICTURE = 1712,
  IDC_USER_SUBSCRIBE = 1001,
  IDC_USER_SCORECARDS_TEXT = 1715,
};

// What the shooter dialog needs of the main window.
class UserDialogHost {
 public:
  virtual ~UserDialogHost() = default;
  // The 3D view's points of impact; none while it is not there.
  virtual PoiCalculator* Poi() = 0;
  // Rifles and pistols (types 1 and 2) exist only in rifle mode.
  virtual bool HasRifleMode() = 0;
  // The rifle dialog on a new or an existing rifle or pistol; 1 OK.
  virtual int RunRifleDialog(CGunDetails& gun, bool isNew) = 0;
  // The online score-card subscription on the working copies; false while there is none.
  virtual bool HasSubscription() = 0;
  virtual int RunSubscription(CString& email, int& onlineScores) = 0;
  // The page of the online score cards in the browser.
  virtual void OpenScorecardsPage() = 0;
};

// A shooter's first access record, with the password typed for him in the shooter dialog; none
// without one (a record of the empty password would let anyone in: he sets his own at his first
// question). He needs his UserID first: the users file's save gives it.
void WriteNewShooterRecord(const CAppData& app, const CUserDetails& user, const CString& password, int level);

class CUserDlg : public CDialogImpl<CUserDlg> {
 public:
  enum { IDD = IDD_EDIT_USER };

  // callerAccess: the access object of whoever is logged in (its level decides what he may).
  CUserDlg(UserDialogHost& host, UserAccessFile& callerAccess, const CAppData& app)
      : m_host(host), m_caller(callerAccess), m_app(app) {}

  CUserDetails* m_user = nullptr;              // edited (required)
  const CUserDetailsArray* m_users = nullptr;  // the names must differ from these
  ShooterSquads* m_squads = nullptr;           // renames go there; none: no squads list
  bool m_mustHaveGun = false;
  // Outputs after OK: a password for a shooter without a record yet, and the level chosen.
  CString m_password;
  int m_level = kLevelUser;

  BEGIN_MSG_MAP(CUserDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(IDC_USER_NAME, EN_CHANGE, OnNameChange)
    COMMAND_ID_HANDLER(IDC_USER_NEW_SHOTGUN, OnNewGun)
    COMMAND_ID_HANDLER(IDC_USER_NEW_RIFLE, OnNewGun)
    COMMAND_ID_HANDLER(IDC_USER_NEW_PISTOL, OnNewGun)
    COMMAND_ID_HANDLER(IDC_USER_EDIT_GUN, OnEditGun)
    COMMAND_ID_HANDLER(IDC_USER_DELETE_GUN, OnDeleteGun)
    COMMAND_ID_HANDLER(IDC_USER_SUBSCRIBE, OnSubscribe)
    COMMAND_ID_HANDLER(IDC_USER_SCORECARDS_PICTURE, OnPicture)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
    NOTIFY_HANDLER(IDC_USER_GUNS, LVN_ITEMCHANGED, OnGunSelection)
    NOTIFY_HANDLER(IDC_USER_GUNS, NM_DBLCLK, OnGunDoubleClick)
  END_MSG_MAP()

 private:
  UserDialogHost& m_host;
  UserAccessFile& m_caller;
  const CAppData& m_app;
  CMessageSection m_section;
  CDialogHelper m_helper;
  bool m_imperial = false;
  bool m_accessOn = false;
  bool m_hasRecord = false;
  bool m_recordLevel1 = false;
  std::unique_ptr<UserAccessFile> m_userAccess;  // the edited shooter's record
  AccessShooter m_shooter;
  CString m_email;
  int m_onlineScores = 1;

  void AddGunRow(CGunDetails* gun);
  int FirstSelectedRow() const;
  void UpdateButtons();
  int RunGunEditor(CGunDetails& gun, bool isNew);
  int Warn(unsigned message, UINT style);

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnNameChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnNewGun(WORD, WORD id, HWND, BOOL&);
  LRESULT OnEditGun(WORD, WORD, HWND, BOOL&);
  LRESULT OnDeleteGun(WORD, WORD, HWND, BOOL&);
  LRESULT OnSubscribe(WORD, WORD, HWND, BOOL&);
  LRESULT OnPicture(WORD code, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnGunSelection(int, LPNMHDR, BOOL&);
  LRESULT OnGunDoubleClick(int, LPNMHDR, BOOL&);
};
