// CSquadShootersWindow: the side panel's section that lists a shooting squad: one row per member
// with his name and his running score ("kills / shots"), the shooter whose turn it is on a dark
// red band. The cells, bands and colours are worked out in sessions/squad_dialogs_core.h; this
// is the window.
//
//   window.Create(sidePanel, nullptr, nullptr, WS_CHILD);
//   window.SetSquad(&squad, 1);   window.ShowScores(&squad);   window.SelectShooter(shooter, 0);
#pragma once
#include <windows.h>

#include "platform/win/window_impl.h"
#include "sessions/squad_dialogs_core.h"

class CActiveSquad;
class CUserDetails;

// What the window's anchor-points command (Ctrl+R while it has the focus) asks of the frame.
class SquadShootersCommands {
 public:
  virtual ~SquadShootersCommands() = default;
  // The frame's anchor-points operation, then the current target presented again.
  virtual void AnchorPointsAndRunTarget() = 0;
};

class CSquadShootersWindow : public CWindowImpl<CSquadShootersWindow> {
 public:
  DECLARE_WND_CLASS_EX(L"VkSquadShootersWindow", CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE)
  static constexpr UINT kAnchorPointsCommand = 32901;
  // Root message of a score box: "!1 / !2", kills and shots.
  static constexpr UINT kScoreMessage = 52;

  explicit CSquadShootersWindow(SquadShootersCommands& commands);
  ~CSquadShootersWindow() override;
  CSquadShootersWindow(const CSquadShootersWindow&) = delete;
  CSquadShootersWindow& operator=(const CSquadShootersWindow&) = delete;

  // One row per member of the squad (none: every row goes and the squad is forgotten). With
  // flags bit 0 every row shows its member's name, else only the new rows. The score boxes of
  // rows that stay keep their text.
  void SetSquad(CActiveSquad* squad, int flags);
  // Each member's kills and shots into his score box; a member without statistics yet (before
  // the squad's start) keeps his box as it is.
  void ShowScores(CActiveSquad* squad);
  // The shooter's row becomes the current one and is repainted at once; a shooter who is not a
  // member changes nothing. The target has no visible effect here.
  void SelectShooter(CUserDetails* shooter, int target);
  // No current row (shown at the next repaint).
  void ClearSelection() { m_current = -1; }
  // The window has no room plan of its own.
  int RefreshPlan() { return -1; }

  int GetRowCount() const { return m_rowCount; }
  int GetCurrentRow() const { return m_current; }
  CActiveSquad* GetSquad() const { return m_squad; }

  BEGIN_MSG_MAP(CSquadShootersWindow)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPrintClient)
    MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
    COMMAND_ID_HANDLER(kAnchorPointsCommand, OnAnchorPoints)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnCtlColorStatic)
  END_MSG_MAP()

 private:
  SquadShootersCommands& m_commands;
  int m_rowCount = 0;
  int m_current = -1;
  CActiveSquad* m_squad = nullptr;
  HBRUSH m_background;
  HBRUSH m_highlight;
  HFONT m_nameFont;
  HFONT m_scoreFont;
  int m_rowsTop = 0;

  void CreateRow(int row);

  // The rows keep the geometry they were made with.
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  // The bands painted into a given device context (a window print, e.g. into memory).
  LRESULT OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL&);
  void PaintBands(HDC dc);
  // Nothing to do: showing and hiding need no default processing.
  LRESULT OnShowWindow(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnAnchorPoints(WORD, WORD, HWND, BOOL&);
  LRESULT OnCtlColorStatic(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled);
};
