// CProjectorTestDlg: the projector test (template 326, section "ProjectorTest") run over the
// projector options dialog, whose marker and working model it uses. A click on the picture points
// both laser heads at that place of the projection and the marker shows where the picture has it.
//
//   CProjectorTestDlg test;
//   test.Run(optionsDialog);
#pragma once
#include <windows.h>

#include <memory>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "projector/projector_test.h"

class CProjectorOptionsDlg;

enum ProjectorTestDialogIds {
  IDD_PROJECTOR_TEST = 326,
  IDC_PROJECTOR_TEST_PICTURE = 1587,
  IDC_PROJECTOR_TEST_APPLY = 1444,
  IDC_PROJECTOR_TEST_BUTTON = 1693,
  IDC_PROJECTOR_TEST_ADJUSTMENT = 1692,
  IDC_PROJECTOR_TEST_HELP = 9,
};

class CProjectorTestDlg : public CDialogImpl<CProjectorTestDlg>, private ProjectorTestPort {
 public:
  enum { IDD = IDD_PROJECTOR_TEST };

  CProjectorTestDlg();
  ~CProjectorTestDlg() override;

  // The test over the options dialog, on the active window; the end code.
  INT_PTR Run(CProjectorOptionsDlg& options);
  const ProjectorTestCore* Core() const { return m_core.get(); }

  BEGIN_MSG_MAP(CProjectorTestDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDC_PROJECTOR_TEST_PICTURE, OnPicture)
    COMMAND_ID_HANDLER(IDC_PROJECTOR_TEST_BUTTON, OnTestButton)
    COMMAND_ID_HANDLER(IDC_PROJECTOR_TEST_APPLY, OnApply)
    COMMAND_ID_HANDLER(IDOK, OnEnd)
    COMMAND_ID_HANDLER(IDCANCEL, OnEnd)
    COMMAND_ID_HANDLER(IDC_PROJECTOR_TEST_HELP, OnHelp)
  END_MSG_MAP()

 private:
  CMessageSection m_section;
  CDialogHelper m_helper;
  CProjectorOptionsDlg* m_options = nullptr;
  std::unique_ptr<ProjectorTestCore> m_core;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPicture(WORD, WORD, HWND, BOOL&);
  LRESULT OnTestButton(WORD, WORD, HWND, BOOL&);
  LRESULT OnApply(WORD, WORD, HWND, BOOL&);
  LRESULT OnEnd(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);

  // ProjectorTestPort
  std::uint16_t SimTarget(const SimTargetRecord& record) override;
  std::uint16_t GetLaserAdjust(int head, LaserAdjustEntry& query) override;
  void SendAdjustments(bool model) override;
  PixelPoint PlaneToPixel(double across, double height) override;
  void CalibrationCell(int n, ProjectionModel::PlanePoint& plane, PixelPoint& pixel) override;
  void SetMarker(int x, int y) override;
  void ShowAdjustment(const CString& text) override;
};
