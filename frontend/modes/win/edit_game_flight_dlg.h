// CEditGameFlightDlg: the game flight editor (template 330, section "GameFlight"). The game
// targets of a layout in a list; the chosen one's flight on the plan (CGameFlightControl, item
// 1707), its selected point's height, time, velocity, tension and bias; a 3D preview over item
// 1187 that flies the edited flight through the engine and says in 1709 when the engine cannot.
//
//   CEditGameFlightDlg dlg(layout, preview);   // preview: the 3D views' GameFlightPreview
//   if (dlg.DoModal(owner) == IDOK) ...   // the flights are the targets' own and saved
//
// OK saves each changed flight that comes from a flight file ("Game\<name>.gam" below the data
// folder); a flight of the layout's own "#Flight" line takes the change for the run (message 205).
// A file that cannot be written keeps the dialog open (message 206).
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "modes/win/game_flight_control.h"
#include "modes/win/game_pictures_win.h"
#include "platform/win/dialog_impl.h"

class CGameTarget;
class CWorldDefinition;

enum EditGameFlightControls {
  IDD_EDIT_GAME_FLIGHT = 330,
  IDC_FLIGHT_STAND_VIEW = 1001,
  IDC_FLIGHT_FRONT_VIEW = 1002,
  IDC_FLIGHT_REMOVE_POINT = 1003,
  IDC_FLIGHT_TIME = 1010,
  IDC_FLIGHT_PREVIEW = 1187,
  IDC_FLIGHT_HEIGHT = 1585,
  IDC_FLIGHT_VELOCITY = 1589,
  IDC_FLIGHT_PLAN = 1707,
  IDC_FLIGHT_TARGETS = 1708,
  IDC_FLIGHT_ERROR = 1709,
  IDC_FLIGHT_TENSION = 1710,
  IDC_FLIGHT_BIAS = 1711,
  IDC_FLIGHT_SCALE = 1713,
  IDC_FLIGHT_NOTHING = 1714,
  IDC_FLIGHT_CHOSEN = 1715,
  IDC_FLIGHT_REVERT = 1716,
};

class CEditGameFlightDlg : public CDialogImpl<CEditGameFlightDlg> {
 public:
  enum { IDD = IDD_EDIT_GAME_FLIGHT };

  // The layout whose game targets are edited, the preview and the program's configuration.
  CEditGameFlightDlg(CWorldDefinition& layout, GameFlightPreview& preview, CAppData& app);
  ~CEditGameFlightDlg() override;

  INT_PTR DoModal(HWND owner);

  CGameTarget* CurrentTarget() const { return m_current; }
  CGameFlightControl* Plan() const { return m_plan; }

  BEGIN_MSG_MAP(CEditGameFlightDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_HSCROLL, OnSlider)
    MESSAGE_HANDLER(WM_VSCROLL, OnSlider)
    COMMAND_HANDLER(IDC_FLIGHT_TARGETS, LBN_SELCHANGE, OnTargetChosen)
    COMMAND_ID_HANDLER(IDC_FLIGHT_PLAN, OnPlanNotification)
    COMMAND_ID_HANDLER(IDC_FLIGHT_REMOVE_POINT, OnRemovePoint)
    COMMAND_ID_HANDLER(IDC_FLIGHT_REVERT, OnRevert)
    COMMAND_ID_HANDLER(IDC_FLIGHT_STAND_VIEW, OnViewButton)
    COMMAND_ID_HANDLER(IDC_FLIGHT_FRONT_VIEW, OnViewButton)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
  END_MSG_MAP()

  // The typed time and velocity into point index (-1: the selected one); a refusal is shown.
  void ApplyPointValues(int index);
  void UpdatePreview(bool fit);

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSlider(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnTargetChosen(WORD, WORD, HWND, BOOL&);
  LRESULT OnPlanNotification(WORD code, WORD, HWND, BOOL&);
  LRESULT OnRemovePoint(WORD, WORD, HWND, BOOL&);
  LRESULT OnRevert(WORD, WORD, HWND, BOOL&);
  LRESULT OnViewButton(WORD, WORD id, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);

  void LoadTarget(CGameTarget* target);
  // The plan's points become the current target's own flight; an edit marks it for saving.
  void CommitCurrent();
  void ShowPoint(int index);
  void EnablePointItems(int index);
  // Saves the changed flights: false when a file could not be written (message 206 shown).
  bool SaveChangedFlights();
  CGameFlight* LayoutFlightOf(const CGameTarget& target) const;
  int SliderPosition(int id) const;
  void SetSlider(int id, int position);

  CWorldDefinition& m_layout;
  CAppData& m_app;
  BoxFlightReporter m_reporter;
  GdiplusGamePictures m_pictures;
  GameModeContext m_context;
  CMessageSection m_section;
  CDialogHelper m_helper;
  GameFlightPreview& m_preview;
  CGameFlightControl* m_plan = nullptr;
  CGameTarget* m_current = nullptr;
  CString m_loadedText;   // the current target's points as loaded, to see an edit
  int m_shownPoint = -1;  // the point whose values the items show
  bool m_toldInLayout = false;
  std::vector<CGameTarget*> m_changed;  // targets whose committed flight differs from before
};
