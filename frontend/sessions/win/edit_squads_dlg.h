// CEditSquadsDlg: the squad editor (template 218, section "Squads"): a squad's name and which
// shooters belong to it, ticked in a list of every shooter that a filter text narrows, at most
// six; a new shooter can be made on the spot. It edits copies: the squad changes only through
// SaveToSquad after OK. The logic is SquadEditCore's; this is the window.
//
//   CEditSquadsDlg dlg(host, app, Squads(app), callerAccess);   // callerAccess may be null
//   dlg.LoadFromSquad(squad);                                   // not for a new squad
//   if (dlg.DoModal(owner) == 1) dlg.SaveToSquad(squad);        // then the squad file is written
// or, the same in one call: RunSquadEditor(owner, host, app, squad, load, access).
#pragma once
#include <windows.h>

#include <memory>

#include "data/user_access_file.h"
#include "data/win/user_dlg.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "sessions/squad_edit_core.h"

enum EditSquadsControls : int {
  IDD_EDIT_SQUADS = 218,
  IDC_SQUAD_NAME = 1158,
  IDC_SQUAD_FILTER = 1355,
  IDC_SQUAD_SHOOTERS = 1149,
  IDC_SQUAD_NEW_SHOOTER = 1066,
  IDC_SQUAD_TOO_MANY = 1411,
  IDC_SQUAD_UNUSED = 1151,
};

class CEditSquadsDlg : public CDialogImpl<CEditSquadsDlg> {
 public:
  enum { IDD = IDD_EDIT_SQUADS };

  // host: the main window as the shooter dialog needs it. squads: the names a squad may not
  // take. callerAccess: the access object of whoever is signed in (its level decides whether
  // shooters may be added); null when there is none.
  CEditSquadsDlg(UserDialogHost& host, CAppData& app, const SquadList& squads, UserAccessFile* callerAccess);

  void LoadFromSquad(const CSquad& squad) { m_core.LoadFromSquad(squad); }
  void SaveToSquad(CSquad& squad) const { m_core.SaveToSquad(squad); }

  BEGIN_MSG_MAP(CEditSquadsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(IDC_SQUAD_NAME, EN_CHANGE, OnNameChange)
    COMMAND_HANDLER(IDC_SQUAD_FILTER, EN_CHANGE, OnFilterChange)
    COMMAND_ID_HANDLER(IDC_SQUAD_NEW_SHOOTER, OnNewShooter)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
    NOTIFY_HANDLER(IDC_SQUAD_SHOOTERS, LVN_ITEMCHANGED, OnRowChanged)
  END_MSG_MAP()

 private:
  UserDialogHost& m_host;
  CAppData& m_app;
  const SquadList& m_squads;
  // Without a caller's object: one that nobody has signed in to.
  std::unique_ptr<UserAccessFile> m_ownAccess;
  UserAccessFile& m_access;
  SquadEditCore m_core;
  CMessageSection m_section;
  CDialogHelper m_helper;
  bool m_syncOn = false;

  void FillList();
  void SyncMembers();
  void UpdateOkButton();

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnNameChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnFilterChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnNewShooter(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnRowChanged(int, LPNMHDR, BOOL&);
};

// The editor over the owner, loaded with the squad when load is set (else empty, for a new
// squad), with the program's squad list; on OK (1) the result is stored into the squad.
int RunSquadEditor(HWND owner, UserDialogHost& host, CAppData& app, CSquad& squad, bool load,
                   UserAccessFile& callerAccess);
