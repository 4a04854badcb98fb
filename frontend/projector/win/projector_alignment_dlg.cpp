/*
 * Puts the alignment core into a modal window. Picture clicks, shot messages and the start button
 * go to m_core, and the core answers through the window interface by adding or clearing rows of
 * the list. The core begins once the list has its columns and ends while the window is being
 * destroyed, yet it lives as long as the dialog object, so its points can be read after Run has
 * returned.
 */
#include "projector/win/projector_alignment_dlg.h"

#include <commctrl.h>

#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/show_help.h"

namespace {

constexpr int kAlignmentCaption = 1;
constexpr wchar_t kAlignmentPictureFile[] = L"Images\\canvas_wide.jpg";

}  // namespace

CProjectorAlignmentDlg::CProjectorAlignmentDlg(CAppData& app, ProjectionDialogOwner& owner)
    : m_app(app), m_owner(owner), m_core(app, owner, *this) {}

INT_PTR CProjectorAlignmentDlg::Run() {
  // Windows refuses to create a dialog whose template holds a control of an unregistered class, so
  // this comes before DoModal.
  CInteractivePictureControl::RegisterControlClass();
  return DoModal(static_cast<HWND>(m_owner.Window()));
}

LRESULT CProjectorAlignmentDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_section.LoadSubSection(RootMessageSection, L"ProjectorAlignment");
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(kAlignmentCaption));
  if (auto* picture = CInteractivePictureControl::FromHandle(GetDlgItem(kAlignmentPicture))) {
    picture->SetDisplayFlags(3);
    picture->LoadImageFile(m_app.installFolder + kAlignmentPictureFile, true);
  }
  HWND list = GetDlgItem(kAlignmentList);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<wchar_t*>(m_section.GetText(110));
  column.cx = 180;
  ListView_InsertColumn(list, 0, &column);
  column.pszText = const_cast<wchar_t*>(m_section.GetText(111));
  column.cx = 120;
  ListView_InsertColumn(list, 1, &column);
  m_core.Begin(m_hWnd);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CProjectorAlignmentDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  m_core.End();
  handled = FALSE;
  return 0;
}

LRESULT CProjectorAlignmentDlg::OnShot(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  m_core.OnShotMessage(wParam, lParam);
  return 0;
}

LRESULT CProjectorAlignmentDlg::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kAlignmentPicture) {
    if (auto* picture = CInteractivePictureControl::FromHandle(GetDlgItem(kAlignmentPicture))) {
      // A click in the middle of the picture comes out as about 64, 64 of 128, whatever size the
      // control has on the screen.
      const POINT at = picture->ClientToImage(128, 128);  // in 128ths of the picture
      m_core.OnPictureClick(code, at.x, at.y, 128, 128);
    }
    return 0;
  }
  if (code != BN_CLICKED) {
    handled = FALSE;
    return 0;
  }
  switch (id) {
    case kAlignmentStart:
      m_core.Start();
      break;
    case IDOK:
      // 1 and 2 are the values of IDOK and IDCANCEL, so the caller may compare Run's result with
      // either form.
      EndDialog(1);
      break;
    case IDCANCEL:
      EndDialog(2);
      break;
    case 9:
      ShowHelpPage(L"ProjectorAlignment");
      break;
    default:
      handled = FALSE;
      break;
  }
  return 0;
}

void CProjectorAlignmentDlg::AddRow(double x, double y, const float distances[4]) {
  // The row texts draw on numbered items: 1 and 2 are the position, 3 to 6 the four distances.
  // They have to be set before the texts are fetched.
  m_section.SetFloatItem(1, x, L"%g");
  m_section.SetFloatItem(2, y, L"%g");
  for (int i = 0; i < 4; ++i) m_section.SetFloatItem(3 + i, distances[i], L"%g");
  const CString first = m_section.GetTextWithItems(120);
  const CString second = m_section.GetTextWithItems(121);
  HWND list = GetDlgItem(kAlignmentList);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  // Inserting at the current count appends the row; the index that comes back addresses its second
  // column.
  item.iItem = ListView_GetItemCount(list);
  item.pszText = const_cast<wchar_t*>(first.GetString());
  const int at = ListView_InsertItem(list, &item);
  ListView_SetItemText(list, at, 1, const_cast<wchar_t*>(second.GetString()));
}

void CProjectorAlignmentDlg::ClearRows() { ListView_DeleteAllItems(GetDlgItem(kAlignmentList)); }
