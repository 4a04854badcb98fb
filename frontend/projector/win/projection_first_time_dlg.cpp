/*
 * Shows the first-time page and picks its message by trying out the projector detection. While the
 * dialog starts, a temporary projector window object is asked to place itself, and its answer and
 * monitor count select the text. The check box state and the message number stay in the object, so
 * the caller can read them after DoModal.
 */
#include "projector/win/projection_first_time_dlg.h"

#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/show_help.h"
#include "projector/projection_first_time.h"
#include "projector/win/projector_window.h"

namespace {

constexpr wchar_t kFirstTimePicture[] = L"Images\\projector.png";
constexpr int kFirstTimeCaption = 1;

}  // namespace

CProjectionFirstTimeDlg::CProjectionFirstTimeDlg(CAppData& app, ProjectorWindowEngine& engine,
                                                 ProjectorMonitors* monitors)
    : m_app(app), m_engine(engine), m_monitors(monitors) {}

CProjectionFirstTimeDlg::~CProjectionFirstTimeDlg() {
  if (m_bold != nullptr) ::DeleteObject(m_bold);
}

// Hides the base class's DoModal so that the picture class is registered first; the qualified call
// is needed to avoid calling itself.
INT_PTR CProjectionFirstTimeDlg::DoModal(HWND owner) {
  CInteractivePictureControl::RegisterControlClass();
  return CDialogImpl<CProjectionFirstTimeDlg>::DoModal(owner);
}

LRESULT CProjectionFirstTimeDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_section.LoadSubSection(RootMessageSection, L"Projector");
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(kFirstTimeCaption));
  m_bold = CDialogHelper::CreateGuiFont(13, FW_BOLD);
  ::SendDlgItemMessageW(m_hWnd, IDC_FIRST_TIME_TITLE, WM_SETFONT, reinterpret_cast<WPARAM>(m_bold), TRUE);
  if (auto* picture = CInteractivePictureControl::FromHandle(GetDlgItem(IDC_FIRST_TIME_PICTURE)))
    picture->LoadImageFile(m_app.installFolder + kFirstTimePicture, false);
  // The detection of the projector window, without its window.
  CProjectorWindow probe(m_app, m_app.installFolder, m_engine);
  Win32ProjectorMonitors system;
  // Only a result of 1 counts as found. The monitor count is read from the same probe after the
  // placing, so the two calls must keep this order.
  const bool found = probe.PlaceOnProjectorMonitor(m_monitors != nullptr ? *m_monitors : system) == 1;
  m_message = ProjectorFirstTimeMessage(found, probe.Core().ActiveMonitorCount());
  SetDlgItemText(IDC_FIRST_TIME_TEXT, m_section.GetText(static_cast<UINT>(m_message)));
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CProjectionFirstTimeDlg::OnEnd(WORD, WORD id, HWND, BOOL&) {
  // Read before the dialog ends, while the check box still exists, and for OK and Cancel alike, so
  // the wish is kept even when the page is cancelled.
  m_dontShowAgain = IsDlgButtonChecked(IDC_FIRST_TIME_DONT_SHOW) == BST_CHECKED;
  EndDialog(id == IDOK ? 1 : 2);
  return 0;
}

LRESULT CProjectionFirstTimeDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"ProjectorFirstTime");
  return 0;
}
