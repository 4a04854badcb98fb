// CProjectionPropertiesDlg: the projection properties dialog (template 40700, section
// "ProjectionProperties", help page "ProjectionProperties"). Its four arrow buttons repeat while
// held and move the projected picture by a millimetre each time; a red dot on the projector view
// shows where the eye's straight-ahead point falls, head 1's laser spot shows where it should.
// It ends with 1 (applied), 2 or 1784 (the user asks for the projector options).
//
//   CProjectionPropertiesDlg dialog(app, simulatorView, projectorViewWindow);  // window may be null
//   if (dialog.DoModal(active) == 1784) ... projector options ...
#pragma once
#include <windows.h>

#include "foundation/controls/win/repeating_button.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "projector/projection_properties.h"

class CProjectorViewWindow;

enum ProjectionPropertiesIds {
  IDD_PROJECTION_PROPERTIES = 40700,
  IDC_PROPERTIES_TEXT = 40701,
};

class CProjectionPropertiesDlg : public CDialogImpl<CProjectionPropertiesDlg>, private ProjectionPropertiesWindow {
 public:
  enum { IDD = IDD_PROJECTION_PROPERTIES };
  static constexpr int kArrowFontHeight = 26;

  CProjectionPropertiesDlg(CAppData& app, GraphView& simulator, CProjectorViewWindow* view);
  ~CProjectionPropertiesDlg() override;
  CProjectionPropertiesDlg(const CProjectionPropertiesDlg&) = delete;
  CProjectionPropertiesDlg& operator=(const CProjectionPropertiesDlg&) = delete;

  INT_PTR DoModal(HWND owner);
  ProjectionPropertiesCore& Core() { return m_core; }

  BEGIN_MSG_MAP(CProjectionPropertiesDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
  END_MSG_MAP()

 private:
  CProjectorViewWindow* m_viewWindow;
  ProjectionPropertiesCore m_core;
  CMessageSection m_section;
  CDialogHelper m_helper;
  HFONT m_arrowFont = nullptr;
  CRepeatingButton m_arrows[4];

  // The red dot over the projector view's frame.
  static void PaintDot(CProjectorViewWindow* view, HDC dc, void* user);

  void Close(int result) override { EndDialog(result); }
  void ShowHelp(const wchar_t* page) override;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
};
