// CProjectorAlignmentDlg: the projector alignment dialog (template 324, section
// "ProjectorAlignment", help page "ProjectorAlignment"). The logic is ProjectorAlignmentCore's
// (projector/projector_alignment.h); this is its window. A click on the picture points the
// lasers there; Start walks the 4 x 4 cells, each shot by the heads, one list row a cell. Its
// owner (the projector options dialog) runs it and takes the points:
//
//   CProjectorAlignmentDlg dialog(app, owner);
//   if (dialog.Run() == 1) owner.Model().SetPoints(dialog.Core().Points());
#pragma once
#include <windows.h>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "projector/projector_alignment.h"

enum ProjectorAlignmentDialogIds {
  IDD_PROJECTOR_ALIGNMENT = 324,
};

class CProjectorAlignmentDlg : public CDialogImpl<CProjectorAlignmentDlg>, private ProjectorAlignmentWindow {
 public:
  enum { IDD = IDD_PROJECTOR_ALIGNMENT };

  CProjectorAlignmentDlg(CAppData& app, ProjectionDialogOwner& owner);

  INT_PTR Run();
  ProjectorAlignmentCore& Core() { return m_core; }

  BEGIN_MSG_MAP(CProjectorAlignmentDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(SimEventState::kShot, OnShot)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  ProjectionDialogOwner& m_owner;
  ProjectorAlignmentCore m_core;
  CMessageSection m_section;
  CDialogHelper m_helper;

  // ---- ProjectorAlignmentWindow ----
  void SetItemText(int id, const CString& text) override { SetDlgItemText(id, text); }
  void AddRow(double x, double y, const float distances[4]) override;
  void ClearRows() override;
  std::uint32_t TickCount() override { return m_owner.TickCount(); }

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnShot(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
};
