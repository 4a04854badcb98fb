// CSelectSquadDlg: the squads of the squad file (template 234, section "SelectSquad"), made,
// edited and deleted through the squad editor; in choosing mode it also gives back the squad
// picked. What the list shows and what Cancel restores is SelectSquadCore
// (sessions/squad_dialogs_core.h); this is the window.
//
//   CSelectSquadDlg dlg(app, editor);
//   dlg.m_user = currentUser; dlg.m_squads = &Squads(app); dlg.m_mode = 1;
//   if (dlg.DoModal(owner) == IDOK) chosen = dlg.m_chosen;
#pragma once
#include <windows.h>

#include <memory>

#include "data/user_access_file.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "sessions/squad_dialogs_core.h"

class CAppData;
class CUserDetails;

enum SelectSquadControls : int {
  IDD_SELECT_SQUAD = 234,
  IDC_SELECT_SQUAD_LIST = 1186,
  IDC_SELECT_SQUAD_NEW = 1001,
  IDC_SELECT_SQUAD_DELETE = 1151,
  IDC_SELECT_SQUAD_EDIT = 1152,
  IDC_SELECT_SQUAD_HELP = 9,
};

// The squad editor as the select squad dialog runs it.
class SquadEditorRunner {
 public:
  virtual ~SquadEditorRunner() = default;
  // Over the owner, with the access handle of the user: loaded with the squad when load is set,
  // else empty. On OK (1) the editor's name and members are stored into the squad.
  virtual int Run(HWND owner, CSquad& squad, bool load, UserAccessFile& access) = 0;
};

class CSelectSquadDlg : public CDialogImpl<CSelectSquadDlg> {
 public:
  enum { IDD = IDD_SELECT_SQUAD };
  // Answered 0 (nothing else happens): the message the frame's other dialogs act on.
  static constexpr UINT kIgnoredMessage = WM_USER + 70;

  CSelectSquadDlg(CAppData& app, SquadEditorRunner& editor) : m_app(app), m_editor(editor) {}
  ~CSelectSquadDlg() override = default;
  CSelectSquadDlg(const CSelectSquadDlg&) = delete;
  CSelectSquadDlg& operator=(const CSelectSquadDlg&) = delete;

  CUserDetails* m_user = nullptr;  // the access checks are made for him; none: nobody signed in
  SquadList* m_squads = nullptr;   // the program's squad list
  int m_mode = SelectSquadCore::kManaging;
  CSquad* m_chosen = nullptr;  // after OK (or a double click when choosing)

  // 1 after OK (edits and deletions kept, the file written when they were any), 2 after Cancel
  // (the list as at opening, plus the squads made meanwhile, which the file already holds).
  INT_PTR DoModal(HWND owner);
  // The squad of the one selected row; none with no or several rows selected.
  CSquad* GetSelectedSquad() const;

  BEGIN_MSG_MAP(CSelectSquadDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(kIgnoredMessage, OnIgnored)
    NOTIFY_HANDLER(IDC_SELECT_SQUAD_LIST, LVN_ITEMCHANGED, OnItemChanged)
    NOTIFY_HANDLER(IDC_SELECT_SQUAD_LIST, NM_DBLCLK, OnDoubleClick)
    COMMAND_ID_HANDLER(IDOK, OnCloseButton)
    COMMAND_ID_HANDLER(IDCANCEL, OnCloseButton)
    COMMAND_ID_HANDLER(IDC_SELECT_SQUAD_HELP, OnHelp)
    COMMAND_ID_HANDLER(IDC_SELECT_SQUAD_NEW, OnNewSquad)
    COMMAND_ID_HANDLER(IDC_SELECT_SQUAD_DELETE, OnDeleteSquad)
    COMMAND_ID_HANDLER(IDC_SELECT_SQUAD_EDIT, OnEditSquad)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  SquadEditorRunner& m_editor;
  std::unique_ptr<SelectSquadCore> m_core;
  std::unique_ptr<UserAccessFile> m_access;
  AccessShooter m_accessUser;
  CMessageSection m_section;
  CDialogHelper m_helper;

  void FillList();
  void UpdateButtons();
  // The squad list's index of the one selected row, else -1.
  int SelectedIndex() const;
  // Signed in, or his own password given.
  bool MayChange();
  // The administrator or level 1, or the level-1 password given.
  bool MayDelete();
  void EditSquad();
  // The list saved to the squad file; a failed save is reported by the platform.
  void WriteList();

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnIgnored(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnItemChanged(int, LPNMHDR, BOOL&);
  LRESULT OnDoubleClick(int, LPNMHDR, BOOL&);
  LRESULT OnCloseButton(WORD, WORD id, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnNewSquad(WORD, WORD, HWND, BOOL&);
  LRESULT OnDeleteSquad(WORD, WORD, HWND, BOOL&);
  LRESULT OnEditSquad(WORD, WORD, HWND, BOOL&);
};
