// CExerciseExchange (template 269, section "ExerciseExchange"): the e-mail address and guidance
// text that go with an exported training plan. The guidance's lines come back with "\n" ends.
//
//   CString email, guidance;
//   if (RunExerciseExchange(owner, email, guidance) == 1) plan.Write(path, &email, &guidance);
#pragma once
#include <windows.h>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/core/cstring.h"
#include "platform/win/dialog_impl.h"

enum ExerciseExchangeControls : int {
  IDD_EXERCISE_EXCHANGE = 269,
  IDC_EXCHANGE_EMAIL = 1421,
  IDC_EXCHANGE_GUIDANCE = 1422,
};

class CExerciseExchange : public CDialogImpl<CExerciseExchange> {
 public:
  enum { IDD = IDD_EXERCISE_EXCHANGE };

  CString email;
  CString guidance;

  BEGIN_MSG_MAP(CExerciseExchange)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  CMessageSection m_texts;
  CDialogHelper m_helper;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};

// The exchange dialog over the owner: 1 after OK with both texts, 2 after Cancel.
int RunExerciseExchange(HWND owner, CString& email, CString& guidance);
