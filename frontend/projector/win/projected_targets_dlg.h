// CProjectedTargetPositionsDlg: the projected target positions dialog (template 342, section
// "ProjectedTargets", help page "ProjectedTargets"). The layout's static game targets are listed
// (1365); for the chosen one the laser spot marks its true place and the four repeating arrow
// buttons move the projected picture by a pixel until it lies on the spot. OK writes the offsets
// into the layout's "Precision" setting.
//
//   CProjectedTargetPositionsDlg dialog(host);   // the main window's side (ProjectedTargetsHost)
//   dialog.Run(active);                          // the target current again, the unit stopped
#pragma once
#include <windows.h>

#include "foundation/controls/win/repeating_button.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "projector/projected_targets.h"

enum ProjectedTargetsIds {
  IDD_PROJECTED_TARGETS = 342,
  IDC_TARGETS_HELP = 9,
};

class CProjectedTargetPositionsDlg : public CDialogImpl<CProjectedTargetPositionsDlg>, private ProjectedTargetsWindow {
 public:
  enum { IDD = IDD_PROJECTED_TARGETS };
  static constexpr int kArrowFontHeight = 26;

  explicit CProjectedTargetPositionsDlg(ProjectedTargetsHost& host);
  ~CProjectedTargetPositionsDlg() override;
  CProjectedTargetPositionsDlg(const CProjectedTargetPositionsDlg&) = delete;
  CProjectedTargetPositionsDlg& operator=(const CProjectedTargetPositionsDlg&) = delete;

  // The offsets read, the dialog run, then the main window's target current again and the unit
  // stopped. The dialog's result (1 written, 2 cancelled).
  INT_PTR Run(HWND owner);
  ProjectedTargetsCore& Core() { return m_core; }

  BEGIN_MSG_MAP(CProjectedTargetPositionsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
  END_MSG_MAP()

 private:
  ProjectedTargetsCore m_core;
  CMessageSection m_section;
  CDialogHelper m_helper;
  HFONT m_arrowFont = nullptr;
  CRepeatingButton m_arrows[4];

  void ShowAdjustment(bool shown) override;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
};
