// CEditChokeDlg (template 206, section "Choke") and CEditClayDlg (template 207, section "Clay"):
// the choke and clay lists of the configuration object. Every confirmed change is written to the
// equipment file at once; a deleted choke goes at the next save.
//
//   CEditChokeDlg dlg(TheAppData);
//   dlg.m_preselect = 3;                  // the position to show first (-1: the first)
//   dlg.DoModal(owner);
#pragma once
#include "data/equipment_edit_core.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

enum EquipmentEditorTemplates {
  IDD_EDIT_CHOKES = 206,
  IDD_EDIT_CLAYS = 207,
};

class CEditChokeDlg : public CDialogImpl<CEditChokeDlg> {
 public:
  enum { IDD = IDD_EDIT_CHOKES };

  explicit CEditChokeDlg(CAppData& app);
  int m_preselect = -1;  // position of the choke to show first; -1 the first

  // 1 OK, 2 Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND owner);

  BEGIN_MSG_MAP(CEditChokeDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(choke_edit::kList, CBN_SELCHANGE, OnSelect)
    COMMAND_HANDLER(choke_edit::kName, EN_UPDATE, OnNameUpdate)
    COMMAND_ID_HANDLER(choke_edit::kNew, OnNew)
    COMMAND_ID_HANDLER(choke_edit::kDelete, OnDelete)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  bool m_imperial = false;
  ChokeEditCore m_core;
  CMessageSection m_texts;
  CMessageSection m_gunTexts;  // the standard chokes' names
  CDialogHelper m_helper;

  CString ChokeName(int position);
  void FillList(int select);
  void ShowEntry(int position);
  ChokeForm ReadForm() const;
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSelect(WORD, WORD, HWND, BOOL&);
  LRESULT OnNameUpdate(WORD, WORD, HWND, BOOL&);
  LRESULT OnNew(WORD, WORD, HWND, BOOL&);
  LRESULT OnDelete(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};

class CEditClayDlg : public CDialogImpl<CEditClayDlg>, private ClayEditPorts {
 public:
  enum { IDD = IDD_EDIT_CLAYS };

  explicit CEditClayDlg(CAppData& app);
  int m_preselect = -1;  // position of the clay to show first; -1 the first

  // 1 OK, 2 Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND owner);

  BEGIN_MSG_MAP(CEditClayDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(clay_edit::kList, CBN_SELCHANGE, OnSelect)
    COMMAND_CODE_HANDLER(EN_CHANGE, OnEditChange)
    COMMAND_ID_HANDLER(clay_edit::kNew, OnNew)
    COMMAND_ID_HANDLER(clay_edit::kDelete, OnDelete)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  bool m_imperial = false;
  ClayEditCore m_core;
  CMessageSection m_texts;
  CDialogHelper m_helper;
  bool m_showing = false;  // the dialog writes the edits: no change is the user's

  Answer AskKeepChanges() override;
  void ShowCheckFailure(const EquipmentCheck& check) override;

  CString ClayName(int position);
  void FillList(int select);
  void ShowForm(const ClayForm& form);
  void ShowEntry(int position);
  ClayForm ReadForm() const;
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSelect(WORD, WORD, HWND, BOOL&);
  LRESULT OnEditChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnNew(WORD, WORD, HWND, BOOL&);
  LRESULT OnDelete(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};
