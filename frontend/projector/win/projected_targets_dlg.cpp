/*
 * Runs the modal dialog in which a listed target is picked and its picture shifted with four arrow
 * buttons. Run loads the core first, shows the window, then lets the core finish whatever the
 * result was. The window fills its list from the core's entries and passes selections and button
 * clicks on; the core answers through ShowAdjustment, which swaps the adjustment buttons for a
 * notice.
 */
#include "projector/win/projected_targets_dlg.h"

#include <iterator>
#include <utility>

#include "foundation/win/show_help.h"
#include "foundation/win/dialog_helper.h"

namespace {

// Wingdings arrows: up, down, left, right.
constexpr std::pair<int, wchar_t> kTargetsArrows[] = {
    {kTargetsUp, 0xE9}, {kTargetsDown, 0xEA}, {kTargetsLeft, 0xE7}, {kTargetsRight, 0xE8}};
constexpr int kTargetsEntryText = 110;

}  // namespace

CProjectedTargetPositionsDlg::CProjectedTargetPositionsDlg(ProjectedTargetsHost& host) : m_core(host, *this) {}

// WM_SETFONT leaves the font with the caller, so it is deleted here, after the modal window and
// the buttons drawing with it are gone.
CProjectedTargetPositionsDlg::~CProjectedTargetPositionsDlg() {
  if (m_arrowFont != nullptr) ::DeleteObject(m_arrowFont);
}

INT_PTR CProjectedTargetPositionsDlg::Run(HWND owner) {
  m_core.Load();
  const INT_PTR result = DoModal(owner);
  m_core.Finish();
  return result;
}

LRESULT CProjectedTargetPositionsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_section.LoadSubSection(RootMessageSection, L"ProjectedTargets");
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(1));
  HWND list = GetDlgItem(kTargetsList);
  for (const ProjectedTargetsCore::Entry& entry : m_core.Entries()) {
    m_section.SetStringItem(1, entry.name);
    m_section.SetIntItem(2, entry.target);
    const CString text = m_section.GetTextWithItems(kTargetsEntryText);
    // The returned index is used for the item data because a sorted list box may insert the text
    // anywhere, not just at the end.
    const LRESULT at = ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    ::SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), entry.target);
  }
  m_arrowFont = CreateArrowFont(kArrowFontHeight);
  for (size_t i = 0; i < std::size(kTargetsArrows); ++i) {
    const auto [id, glyph] = kTargetsArrows[i];
    const wchar_t caption[2] = {glyph, 0};
    SetDlgItemText(id, caption);
    ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(m_arrowFont), TRUE);
    // m_arrows has four elements, one for each row of kTargetsArrows; a longer table needs a
    // larger array.
    m_arrows[i].SubclassDlgItem(m_hWnd, id);
  }
  ::SendMessageW(list, LB_SETCURSEL, 0, 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the core is given the first entry's target directly,
  // or 0 when there are no entries.
  m_core.Select(m_core.Entries().empty() ? 0 : m_core.Entries().front().target);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CProjectedTargetPositionsDlg::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kTargetsList && code == LBN_SELCHANGE) {
    HWND list = GetDlgItem(kTargetsList);
    const LRESULT at = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (at != LB_ERR) m_core.Select(static_cast<int>(::SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
    return 0;
  }
  if (code != BN_CLICKED) {
    handled = FALSE;
    return 0;
  }
  switch (id) {
    case IDOK:
      m_core.Save();
      EndDialog(1);
      break;
    case IDCANCEL:
      EndDialog(2);
      break;
    case IDC_TARGETS_HELP:
      ShowHelpPage(L"ProjectedTargets");
      break;
    default:
      m_core.OnCommand(id);
      break;
  }
  return 0;
}

// WM_DESTROY reaches the dialog before its child windows are destroyed, so the buttons can still
// be given back their own window procedures.
LRESULT CProjectedTargetPositionsDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
  for (CRepeatingButton& arrow : m_arrows)
    if (arrow.m_hWnd != nullptr) arrow.UnsubclassWindow();
  return 0;
}

void CProjectedTargetPositionsDlg::ShowAdjustment(bool shown) {
  for (int id : {kTargetsUp, kTargetsDown, kTargetsLeft, kTargetsRight, kTargetsReset})
    ::ShowWindow(GetDlgItem(id), shown ? SW_SHOW : SW_HIDE);
  ::ShowWindow(GetDlgItem(kTargetsNoSpot), shown ? SW_HIDE : SW_SHOW);
}
