// CSquadLoginDlg: the members of a squad sign in before it shoots (template 259, section
// "SquadLogin"). One row per member (at most six): present box, password and sign-in button, and
// once signed in the stand, gun and handicap lists. The rows' states, the limits that keep OK
// disabled and OK's checks are SquadLoginRows, CheckSquadLoginLimits and AcceptSquadLogin
// (sessions/squad_dialogs_core.h); this is the window. The controls always show the rows: each
// handler reads the controls into the rows, changes the rows, and shows them again.
//
//   CSquadLoginDlg dlg(app, chooser, outputs);
//   dlg.m_squad = &activeSquad; dlg.m_layoutPath = path; dlg.m_repeat = false;
//   if (dlg.DoModal(owner) == IDOK) ... dlg.m_layoutPath, dlg.GetRowOrder() ...
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "sessions/squad_dialogs_core.h"

class CActiveSquad;
class CAppData;
class CGunDetails;
class CWorldDefinition;
class ResultsOutputs;

enum SquadLoginControls : int {
  IDD_SQUAD_LOGIN = 259,
  IDC_SQUAD_LOGIN_LAYOUT_NAME = 1354,
  IDC_SQUAD_LOGIN_CHANGE_LAYOUT = 1003,
  IDC_SQUAD_LOGIN_NOTICE = 1429,
  IDC_SQUAD_LOGIN_CREDITS = 1552,
  IDC_SQUAD_LOGIN_HELP = 9,
};

// The controls of one row.
struct SquadLoginRowIds {
  int group, picture, present, name, password, login, stand, gun, handicap;
};
inline constexpr SquadLoginRowIds kSquadLoginRowIds[kSquadLoginRows] = {
    {1323, 1362, 1415, 1314, 1539, 1532, 1319, 1355, 1538}, {1324, 1363, 1416, 1328, 1540, 1533, 1331, 1357, 1332},
    {1325, 1364, 1417, 1333, 1541, 1534, 1336, 1358, 1337}, {1326, 1365, 1418, 1338, 1542, 1535, 1341, 1359, 1342},
    {1327, 1366, 1419, 1343, 1543, 1536, 1346, 1360, 1347}, {1353, 1367, 1420, 1348, 1544, 1537, 1351, 1361, 1352},
};

// The layout chooser as the login runs it: without a frame (no new layout, editing or deleting).
class SquadLoginLayoutChooser {
 public:
  virtual ~SquadLoginLayoutChooser() = default;
  // True with the accepted layout's path.
  virtual bool Choose(HWND owner, const CString& current, CString& chosen) = 0;
};

class CSquadLoginDlg : public CDialogImpl<CSquadLoginDlg> {
 public:
  enum { IDD = IDD_SQUAD_LOGIN };
  // The notice line's colour.
  static constexpr COLORREF kNoticeColour = RGB(192, 0, 0);

  // The credits dialog prints through outputs.
  CSquadLoginDlg(CAppData& app, SquadLoginLayoutChooser& chooser, ResultsOutputs& outputs);
  ~CSquadLoginDlg() override;
  CSquadLoginDlg(const CSquadLoginDlg&) = delete;
  CSquadLoginDlg& operator=(const CSquadLoginDlg&) = delete;

  CActiveSquad* m_squad = nullptr;  // in: its members sign in; on OK the present ones, in row order
  CString m_layoutPath;             // in/out: the layout to shoot
  CString m_layoutName;             // the loaded layout's display name
  int m_squadOrder = 0;             // out: the layout's squad order to shoot
  bool m_repeat = false;            // in: the same squad starts again (no access records made)

  // A layout file name becomes the first existing of the data folder's "CDLayouts\",
  // "Imported\" and "Layouts4\", else the install folder's "Layouts4\".
  void SetLayoutName(const CString& name);
  // 1 after OK (the members and the squad rewritten), 2 after Cancel.
  INT_PTR DoModal(HWND owner);
  // After OK: the squad member numbers (at opening) in row order.
  std::vector<int> GetRowOrder() const;

  BEGIN_MSG_MAP(CSquadLoginDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnCtlColorStatic)
    COMMAND_ID_HANDLER(IDOK, OnCloseButton)
    COMMAND_ID_HANDLER(IDCANCEL, OnCloseButton)
    COMMAND_ID_HANDLER(IDC_SQUAD_LOGIN_HELP, OnHelp)
    COMMAND_ID_HANDLER(IDC_SQUAD_LOGIN_CHANGE_LAYOUT, OnChangeLayout)
    COMMAND_ID_HANDLER(IDC_SQUAD_LOGIN_CREDITS, OnCredits)
    COMMAND_RANGE_HANDLER(1532, 1537, OnLogin)
    COMMAND_RANGE_HANDLER(1415, 1420, OnPresentClicked)
    COMMAND_RANGE_CODE_HANDLER(1362, 1367, 1, OnMoveRow)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  SquadLoginLayoutChooser& m_chooser;
  ResultsOutputs& m_outputs;
  std::unique_ptr<CWorldDefinition> m_layout;
  SquadLoginLayout m_facts;
  std::unique_ptr<SquadLoginRows> m_rows;
  std::vector<int> m_credits;        // per squad member: the credit counter of his access record
  std::vector<CGunDetails*> m_guns;  // per squad member: the gun chosen (none yet: his current gun)
  bool m_administratorAsked = false;
  bool m_administratorGiven = false;
  CMessageSection m_section;
  CDialogHelper m_helper;

  CUserDetails* MemberOfRow(int r) const;
  // Loads the layout path into a new definition; on failure the previous one stays.
  bool LoadLayout();
  // The members' access records (and new ones, after the administrator's password).
  void ReadAccessRecords();
  // The controls' present boxes, passwords and choices into the rows.
  void ReadRows();
  // The rows into the controls.
  void ShowRows();
  void ShowRow(int r);
  void FillStandList(int r);
  void FillGunList(int r);
  void FillHandicapList(int r);
  // Each row's member's next target - 1 (the stand he shoots next), -1 when none.
  std::vector<int> NextStands() const;
  SquadLoginLimit CheckLimits();
  void UpdateOkButton();
  bool Accept();
  int SelectedValue(int id) const;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCtlColorStatic(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled);
  LRESULT OnCloseButton(WORD, WORD id, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnChangeLayout(WORD, WORD, HWND, BOOL&);
  LRESULT OnCredits(WORD, WORD, HWND, BOOL&);
  LRESULT OnLogin(WORD, WORD id, HWND, BOOL&);
  LRESULT OnPresentClicked(WORD, WORD, HWND, BOOL&);
  LRESULT OnMoveRow(WORD, WORD id, HWND control, BOOL&);
};
