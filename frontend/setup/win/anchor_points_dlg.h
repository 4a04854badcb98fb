// CAnchorPointsDlg: the anchor points dialog (template 260, section "AnchorPoints", Help page
// "AnchorPoints"). The anchor mode, the anchor list with its in-place wall and length editors,
// the shooter's height and handicap, the preferred distance from the wall (the preferred
// distance dialog applies through this dialog) and the laser anchor adjustment. The logic is
// AnchorPointsCore's (setup/anchor_points_core.h); this is its window.
//
//   CAnchorPointsDlg dialog(app, layout, engine, loader, laserAnchors);
//   if (dialog.DoModal(owner) == 1) dialog.ApplyChanges(layout);
#pragma once
#include <windows.h>

#include <functional>
#include <memory>

#include "data/win/shooting_option_dlgs.h"
#include "foundation/controls/win/list_view_cell_editor.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "setup/anchor_points_core.h"

enum AnchorPointsDialogIds {
  IDD_ANCHOR_POINTS = 260,
  IDC_ANCHOR_POINTS_HELP = 9,
};

// The laser anchor adjustment on the dialog's layout with the chosen mode and the pending edits:
// the dialog's result (1 OK, 2 Cancel).
using LaserAnchorRunner = std::function<int(CWorldDefinition& layout, int mode, const AnchorPointsCore& edits)>;

class CAnchorPointsDlg : public CDialogImpl<CAnchorPointsDlg>,
                         public PreferredDistanceTarget,
                         public AnchorPointsReports {
 public:
  enum { IDD = IDD_ANCHOR_POINTS };

  CAnchorPointsDlg(CAppData& app, CWorldDefinition& layout, LayoutEngine& engine, AnchorPointsCore::Loader loader,
                   LaserAnchorRunner laserAnchors, bool simulatorOpen);

  // 1 after OK, 2 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND owner);
  // After OK: the edits into the layout's ".custom" settings, and the layout's placement.
  int ApplyChanges(CWorldDefinition& layout);
  int ApplyPreferredDistance(double metres) override;
  AnchorPointsCore& Core() { return *m_core; }

  BEGIN_MSG_MAP(CAnchorPointsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(kCellEditDone, OnCellEdited)
    MESSAGE_HANDLER(kCellEditCancelled, OnCellCancelled)
    MESSAGE_HANDLER(kCellDropListDone, OnWallChosen)
    NOTIFY_HANDLER(kAnchorList, NM_CLICK, OnListClick)
    NOTIFY_HANDLER(kAnchorList, LVN_ITEMCHANGED, OnListChanged)
    COMMAND_HANDLER(kAnchorModeList, CBN_SELCHANGE, OnModeChanged)
    COMMAND_HANDLER(kAnchorHandicapList, CBN_SELCHANGE, OnHandicapChanged)
    COMMAND_HANDLER(kAnchorHeightEdit, EN_KILLFOCUS, OnHeightLeft)
    COMMAND_ID_HANDLER(kAnchorReload, OnReload)
    COMMAND_ID_HANDLER(kAnchorPreferredButton, OnPreferredDistance)
    COMMAND_ID_HANDLER(kAnchorLaserButton, OnLaserAnchors)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDC_ANCHOR_POINTS_HELP, OnHelp)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  CWorldDefinition& m_layout;
  LayoutEngine& m_engine;
  AnchorPointsCore::Loader m_loader;
  LaserAnchorRunner m_laserAnchors;
  bool m_simulatorOpen;
  std::unique_ptr<AnchorPointsCore> m_core;
  CMessageSection m_section;
  CDialogHelper m_helper;
  CListViewCellEditor m_cellEdit;
  CListViewCellDropList m_cellList;
  bool m_imperial = false;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCellEdited(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCellCancelled(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnWallChosen(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnListClick(int, LPNMHDR, BOOL&);
  LRESULT OnListChanged(int, LPNMHDR, BOOL&);
  LRESULT OnModeChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnHandicapChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnHeightLeft(WORD, WORD, HWND, BOOL&);
  LRESULT OnReload(WORD, WORD, HWND, BOOL&);
  LRESULT OnPreferredDistance(WORD, WORD, HWND, BOOL&);
  LRESULT OnLaserAnchors(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);

  void ShowMessage(int n) override;
  void FillList();
  void FillHiddenLists();
  // After a cell edit: the row's wall and the edited cell.
  void ShowCells(int row, int column, const CString& value);
  void ShowPreferredText();
  void SetEnabledStates();
  void Collapse(int group);
  int SelectedMode() const;
  int SelectedYards() const;
  void TakeControls();
  void EndCellEdits();
};
