/*
 * Two small dialogs fill their controls at WM_INITDIALOG and close through EndDialog. The first
 * reads the version resource into facts and formats its messages from the items built of them. The
 * second turns the clay size factor into a slider position and back, and writes its public fields
 * only on OK, so after Cancel the caller finds them as it set them.
 */
#include "data/win/about_display_dlgs.h"

#include <commctrl.h>

#include "foundation/win/file_version_info.h"
#include "foundation/win/message_section.h"

LRESULT CAboutDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  const CFileVersionInfo program;
  facts.productVersion = program.productVersion;
  facts.fileVersion = program.fileVersion;
  const std::vector<CString> items = AboutItems(facts);
  // String items count from 1, so items[0] becomes item 1; all are set before the messages are
  // formatted.
  for (size_t i = 0; i < items.size(); ++i) RootMessageSection.SetStringItem(static_cast<int>(i + 1), items[i]);
  SetDlgItemText(IDC_ABOUT_TEXT, RootMessageSection.GetTextWithItems(kAboutMainText));
  SetDlgItemText(IDC_ABOUT_UNIT, RootMessageSection.GetTextWithItems(AboutUnitMessage(facts.serial)));
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CAboutDlg::OnClose(WORD, WORD id, HWND, BOOL&) {
  EndDialog(id);
  return 0;
}

LRESULT CDisplayOptionsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  // The range goes first, because a trackbar clamps a position to the range it has at that moment.
  SendDlgItemMessage(IDC_CLAY_SIZE, TBM_SETRANGE, TRUE, MAKELPARAM(kClaySizeTrackMin, kClaySizeTrackMax));
  SendDlgItemMessage(IDC_CLAY_SIZE, TBM_SETPOS, TRUE, ClaySizePosition(clayFactor));
  for (int i = 0; i < 3; ++i) m_helper.AddComboItem(IDC_SCENE, kSceneNames[i], i);
  // A scene outside the list selects nothing.
  if (m_helper.SelectComboByData(IDC_SCENE, scene) < 0) SendDlgItemMessage(IDC_SCENE, CB_SETCURSEL, -1, 0);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CDisplayOptionsDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  clayFactor = ClaySizeFactor(static_cast<int>(SendDlgItemMessage(IDC_CLAY_SIZE, TBM_GETPOS, 0, 0)));
  scene = SceneOfSelection(m_helper.GetComboSelData(IDC_SCENE));
  EndDialog(1);
  return 0;
}

LRESULT CDisplayOptionsDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

// Nothing to do: the dialog has no help page.
LRESULT CDisplayOptionsDlg::OnHelp(WORD, WORD, HWND, BOOL&) { return 0; }
