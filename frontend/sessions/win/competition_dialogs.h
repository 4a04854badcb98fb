// The competition dialogs (section "Competitions"): COpenCompetitionDlg (template 285) lists the
// competitions that can be shot and sends or exports the scores waiting; CCompetitionIntroDlg
// (292) introduces a round and takes its shooter and gun; CCompetitionEndRoundDlg (293) reports
// its end. What they show is decided in sessions/competition_dialogs_core.h.
//
//   COpenCompetitionDlg::RetireFinished(frameWindow, store, files);
//   COpenCompetitionDlg open(frame, store);
//   if (open.DoModal(frameWindow) == IDOK) shoot(*open.m_selected);
#pragma once
#include <windows.h>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "sessions/competition_dialogs_core.h"
#include "sessions/competition_session.h"

class CGunDetails;
class CUserDetails;
class FileSystem;
class SessionFrame;

enum CompetitionDialogIds : int {
  IDD_OPEN_COMPETITION = 285,
  IDD_COMPETITION_PANEL = 286,
  IDD_COMPETITION_INTRO = 292,
  IDD_COMPETITION_END = 293,
  IDC_COMPETITION_WEB = 3,
  IDC_COMPETITION_HELP = 9,
  IDC_COMPETITION_START = 1001,
  IDC_COMPETITION_UPLOAD = 1003,
  IDC_COMPETITION_EXPORT = 1004,
  IDC_COMPETITION_SHOOTERS = 1044,
  IDC_COMPETITION_GUNS = 1139,
  IDC_COMPETITION_LAYOUT_TEXT = 1378,
  IDC_COMPETITION_END_TEXT = 1428,
  IDC_COMPETITION_LIST = 1514,
  IDC_COMPETITION_INTRO_TITLE = 1525,
  IDC_COMPETITION_INTRO_DATE = 1526,
  IDC_COMPETITION_INTRO_ROUNDS = 1527,
  IDC_COMPETITION_START_GROUP = 1528,
  IDC_COMPETITION_UPLOAD_GROUP = 1529,
  IDC_COMPETITION_END_LIST_GROUP = 1792,
  IDC_COMPETITION_END_UPLOAD_TEXT = 1793,
  IDC_COMPETITION_NO_ROUND_LEFT = 1794,
};

// The command the intro's Cancel and the end of a round post to their owner: back to the list.
constexpr UINT kOpenCompetitionCommand = 32917;

// Sending (1003) and exporting (1004) the scores waiting, for both dialogs that have them.
class CompetitionScoreButtons {
 public:
  CompetitionScoreButtons(SessionFrame& frame, CCompetitionStore& store, CMessageSection& section)
      : m_frame(frame), m_store(store), m_section(section) {}
  // A failed upload offers Retry, which posts 1003 to the dialog again; reportSent: a box says
  // the scores went.
  void Upload(HWND dialog, bool reportSent);
  // The export's outcome is shown whatever it is but a written file.
  void Export(HWND dialog);

 private:
  SessionFrame& m_frame;
  CCompetitionStore& m_store;
  CMessageSection& m_section;
};

class COpenCompetitionDlg : public CDialogImpl<COpenCompetitionDlg> {
 public:
  enum { IDD = IDD_OPEN_COMPETITION };

  COpenCompetitionDlg(SessionFrame& frame, CCompetitionStore& store) : m_frame(frame), m_store(store) {}
  COpenCompetitionDlg(const COpenCompetitionDlg&) = delete;
  COpenCompetitionDlg& operator=(const COpenCompetitionDlg&) = delete;

  // Finished competitions leave the list and give their layouts back; a box names them. Their
  // number (0: no box).
  static int RetireFinished(HWND owner, CCompetitionStore& store, FileSystem& files);

  // The chosen competition, in the dialog's list: valid while the dialog object lives.
  CCompetition* m_selected = nullptr;

  BEGIN_MSG_MAP(COpenCompetitionDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    NOTIFY_HANDLER(IDC_COMPETITION_LIST, LVN_ITEMCHANGED, OnItemChanged)
    NOTIFY_HANDLER(IDC_COMPETITION_LIST, NM_DBLCLK, OnDoubleClick)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDC_COMPETITION_HELP, OnHelp)
    COMMAND_ID_HANDLER(IDC_COMPETITION_WEB, OnWebPage)
    COMMAND_ID_HANDLER(IDC_COMPETITION_UPLOAD, OnUpload)
    COMMAND_ID_HANDLER(IDC_COMPETITION_EXPORT, OnExport)
  END_MSG_MAP()

 private:
  SessionFrame& m_frame;
  CCompetitionStore& m_store;
  CCompetitionList m_list;
  CMessageSection m_section;
  CDialogHelper m_helper;

  // The selected row's competition; null without exactly one.
  CCompetition* Selected() const;
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnItemChanged(int, LPNMHDR, BOOL&);
  LRESULT OnDoubleClick(int, LPNMHDR, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnWebPage(WORD, WORD, HWND, BOOL&);
  LRESULT OnUpload(WORD, WORD, HWND, BOOL&);
  LRESULT OnExport(WORD, WORD, HWND, BOOL&);
};

class CCompetitionIntroDlg : public CDialogImpl<CCompetitionIntroDlg> {
 public:
  enum { IDD = IDD_COMPETITION_INTRO };

  explicit CCompetitionIntroDlg(SessionFrame& frame) : m_frame(frame) {}
  CCompetitionIntroDlg(const CCompetitionIntroDlg&) = delete;
  CCompetitionIntroDlg& operator=(const CCompetitionIntroDlg&) = delete;

  // 1001 (walk to the stand first), 1 (start at once) or 2; 2 at once without a competition.
  INT_PTR DoModal(HWND owner, CCompetition* competition);

  // Preset before the run (none: the frame's current ones); the choice after it.
  CUserDetails* m_shooter = nullptr;
  CGunDetails* m_gun = nullptr;

  BEGIN_MSG_MAP(CCompetitionIntroDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(IDC_COMPETITION_SHOOTERS, CBN_SELCHANGE, OnShooterChanged)
    COMMAND_HANDLER(IDC_COMPETITION_GUNS, CBN_SELCHANGE, OnGunChanged)
    COMMAND_ID_HANDLER(IDC_COMPETITION_START, OnStart)
    COMMAND_ID_HANDLER(IDOK, OnClose)
    COMMAND_ID_HANDLER(IDCANCEL, OnClose)
    COMMAND_ID_HANDLER(IDC_COMPETITION_HELP, OnHelp)
  END_MSG_MAP()

 private:
  SessionFrame& m_frame;
  CCompetition* m_competition = nullptr;
  HWND m_owner = nullptr;
  CMessageSection m_section;
  CDialogHelper m_helper;

  void FillGuns(const CGunDetails* preset);
  void UpdateButtons();
  void TakeChoice();
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnShooterChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnGunChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnStart(WORD, WORD, HWND, BOOL&);
  LRESULT OnClose(WORD, WORD id, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};

class CCompetitionEndRoundDlg : public CDialogImpl<CCompetitionEndRoundDlg> {
 public:
  enum { IDD = IDD_COMPETITION_END };

  CCompetitionEndRoundDlg(SessionFrame& frame, CCompetitionStore& store) : m_frame(frame), m_store(store) {}
  CCompetitionEndRoundDlg(const CCompetitionEndRoundDlg&) = delete;
  CCompetitionEndRoundDlg& operator=(const CCompetitionEndRoundDlg&) = delete;

  INT_PTR ShowAbandoned(HWND owner, CCompetition& competition);
  INT_PTR ShowResult(HWND owner, CCompetition& competition);
  // The text, and the title when it is not empty.
  INT_PTR ShowText(HWND owner, CCompetition& competition, const CString& text, const CString& title);

  BEGIN_MSG_MAP(CCompetitionEndRoundDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnClose)
    COMMAND_ID_HANDLER(IDCANCEL, OnClose)
    COMMAND_ID_HANDLER(IDC_COMPETITION_HELP, OnHelp)
    COMMAND_ID_HANDLER(IDC_COMPETITION_UPLOAD, OnUpload)
    COMMAND_ID_HANDLER(IDC_COMPETITION_EXPORT, OnExport)
  END_MSG_MAP()

 private:
  SessionFrame& m_frame;
  CCompetitionStore& m_store;
  CCompetition* m_competition = nullptr;
  HWND m_owner = nullptr;
  CString m_text;
  CString m_title;
  int m_textMessage = 0;  // a message of the section in place of the text
  CMessageSection m_section;
  CDialogHelper m_helper;

  INT_PTR Run(HWND owner, CCompetition& competition);
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnClose(WORD, WORD id, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnUpload(WORD, WORD, HWND, BOOL&);
  LRESULT OnExport(WORD, WORD, HWND, BOOL&);
};

// The intro and end-of-round dialogs as the competition session runs them, over the window the
// frame gives.
class WinCompetitionDialogs : public CompetitionDialogs {
 public:
  explicit WinCompetitionDialogs(HWND owner = nullptr) : m_owner(owner) {}
  void SetOwner(HWND owner) { m_owner = owner; }
  int RunIntro(SessionFrame& frame, CCompetition& competition, int& shooterId, int& gunId) override;
  void ShowAbandoned(SessionFrame& frame, CCompetition& competition) override;
  void ShowResult(SessionFrame& frame, CCompetition& competition) override;
  void ShowText(SessionFrame& frame, CCompetition& competition, const CString& text);

 private:
  HWND m_owner;
};

// The store a competition copy came from, else the process's.
CCompetitionStore& StoreOf(const CCompetition& competition);
