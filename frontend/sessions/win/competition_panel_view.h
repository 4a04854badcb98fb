// CCompetitionPanelView: the side panel while a competition is open (template 286, section
// "Competitions"): the target and its distance, the shooter and gun (fixed while a round runs),
// the countdown and the round's lamp, and the buttons that start and abandon a round. The round
// control is CompetitionPanelCore's; the frame is reached through CompetitionPanelFrame.
//
//   auto panel = std::make_unique<CCompetitionPanelView>(frameCompetitionPort, app);
//   HWND w = panel->Create(sidePanel, &sessionFrame);   // hidden; the frame shows it
#pragma once
#include <windows.h>

#include "foundation/panels/win/panel_view_helper.h"
#include "foundation/panels/win/status_lamp.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "platform/win/tooltip_dialog.h"
#include "sessions/competition_dialogs_core.h"
#include "sessions/competition_session.h"

class CAppData;
class CInteractivePictureControl;

enum CompetitionPanelControls : int {
  IDC_PANEL_TARGET_LABEL = 1006,
  IDC_PANEL_DISTANCE = 1011,
  IDC_PANEL_SHOOTERS = 1044,
  IDC_PANEL_GUNS = 1139,
  IDC_PANEL_SHOOTER_GROUP = 1219,
  IDC_PANEL_GUN_GROUP = 1220,
  IDC_PANEL_ADD_SHOOTER = 1356,
  IDC_PANEL_EDIT_SHOOTER = 1357,
  IDC_PANEL_ADD_GUN = 1358,
  IDC_PANEL_EDIT_GUN = 1359,
  IDC_PANEL_TARGETS = 1362,
  IDC_PANEL_ROUND_GROUP = 1515,
  IDC_PANEL_LAMP = 1522,
};

class CCompetitionPanelView : public CDialogImpl<CCompetitionPanelView>,
                              public CToolTipDialog<CCompetitionPanelView>,
                              public CompetitionPanel,
                              private CompetitionPanelWindow {
 public:
  enum { IDD = 286 };
  // The colour of the lamp's share: green.
  static constexpr COLORREF kLampGreen = 0x00FF00;

  CCompetitionPanelView(CompetitionPanelFrame& frame, CAppData& app) : m_frame(frame), m_app(app) {}
  ~CCompetitionPanelView() override;
  CCompetitionPanelView(const CCompetitionPanelView&) = delete;
  CCompetitionPanelView& operator=(const CCompetitionPanelView&) = delete;

  // ---- CompetitionPanel ----
  WindowHandle Create(WindowHandle parent, SessionFrame* frame) override;
  void Destroy() override;
  void SetTarget(int target) override;
  void SetDistance(double first, double second) override;
  bool StartRound(bool ask) override { return m_core.StartRound(ask); }
  void Cancel() override { m_core.Cancel(); }
  void Close(bool abandoned) override { m_core.Close(abandoned); }
  bool IsAbandoned() const override { return m_core.IsAbandoned(); }

  void RefreshShooter(CUserDetails* shooter, CGunDetails* gun) { m_core.RefreshShooter(shooter, gun); }
  bool IsRunning() const { return m_core.IsRunning(); }
  const StatusLamp& Lamp() const { return m_lamp; }

  BEGIN_MSG_MAP(CCompetitionPanelView)
    MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, WM_MOUSELAST, OnMouse)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_RANGE_HANDLER(WM_USER + 110, WM_USER + 112, OnFrameMessage)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
  END_MSG_MAP()

 private:
  CompetitionPanelFrame& m_frame;
  CAppData& m_app;
  SessionFrame* m_session = nullptr;
  CMessageSection m_section;
  CPanelViewHelper m_panel;
  StatusLamp m_lamp;
  CInteractivePictureControl* m_pictures[4] = {};
  CString m_tipTexts[4];
  CompetitionPanelCore m_core{m_frame, *this};

  // ---- CompetitionPanelWindow ----
  bool Ask(int message, int caption, bool noDefault) override;
  void EnableItem(int id, bool enabled) override { m_panel.EnableItem(id, enabled); }
  void HideAndDisable() override;
  void ShowCombos(const Combos& combos) override;

  LRESULT OnMouse(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDrawItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnFrameMessage(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
};
