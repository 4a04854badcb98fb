/*
 * Runs two modal dialogs that fill their controls from members set beforehand and leave the
 * results in those members for the caller. Both close with OK only once AcceptLayoutName has
 * passed the name. The details dialog reads name and description back at OK, while the save dialog
 * follows the name at each change. A chosen picture is previewed through the host and kept for the
 * caller, but removing one changes the World at once.
 */
#include "designer/win/layout_details_dlg.h"

#include <commctrl.h>

#include "designer/world.h"
#include "foundation/text_list.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"

namespace designer {

namespace {

// The length excludes the terminating null, so the buffer has one character more: "Field" needs 6.
// An empty control gives an empty string.
CString LayoutDetailsItemText(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  const int length = ::GetWindowTextLengthW(item);
  CString text;
  wchar_t* buffer = text.GetBuffer(length + 1);
  ::GetWindowTextW(item, buffer, length + 1);
  text.ReleaseBuffer(length);
  return text;
}

// The refused name's box; true when the name is accepted.
bool AcceptLayoutName(HWND dialog, const CString& name) {
  const LayoutNameRefusal refusal = CheckLayoutName(name);
  if (refusal.text == nullptr) return true;
  vk::ui::ShowMessageBoxW(dialog, refusal.text, refusal.caption, MB_OK | MB_ICONWARNING);
  return false;
}

}  // namespace

CLayoutDetailsDlg::~CLayoutDetailsDlg() = default;

LRESULT CLayoutDetailsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"LayoutDetails");
  m_texts.SetDialogTexts(m_hWnd);
  // The template's own caption stays when the section has no text 1.
  if (const wchar_t* caption = m_texts.GetText(1)) SetWindowText(caption);
  SetDlgItemText(kName, m_name);
  ::EnableWindow(GetDlgItem(IDOK), m_name.IsEmpty() ? FALSE : TRUE);
  SetDlgItemText(kDescription, m_description);
  ::SetWindowSubclass(GetDlgItem(kPicture), PicturePathProc, 0, reinterpret_cast<DWORD_PTR>(this));
  // Shows the World's picture without copying it to m_picture, which stays empty until the user
  // picks a new one.
  const std::optional<CString>& picture = m_host.GetWorld().GetImagePath();
  if (picture) SetDlgItemText(kPicture, *picture);
  ::EnableWindow(GetDlgItem(kRemove), picture ? TRUE : FALSE);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CALLBACK CLayoutDetailsDlg::PicturePathProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                    DWORD_PTR data) {
  if (message == WM_LBUTTONUP) {
    auto* dialog = reinterpret_cast<CLayoutDetailsDlg*>(data);
    // The edit handles the release first, so it gives up its mouse capture before the file dialog
    // opens.
    LRESULT result = ::DefSubclassProc(edit, message, wParam, lParam);
    ::SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(kBrowse, BN_CLICKED), 0);
    return result;
  }
  // The subclass must be removed before the edit is gone; the message is still passed on below.
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(edit, PicturePathProc, 0);
  return ::DefSubclassProc(edit, message, wParam, lParam);
}

// Any character enables OK, even a blank; AcceptLayoutName judges the name itself later.
LRESULT CLayoutDetailsDlg::OnNameUpdate(WORD, WORD, HWND, BOOL&) {
  ::EnableWindow(GetDlgItem(IDOK), ::GetWindowTextLengthW(GetDlgItem(kName)) > 0 ? TRUE : FALSE);
  return 0;
}

LRESULT CLayoutDetailsDlg::OnBrowse(WORD, WORD, HWND, BOOL&) {
  // The filter's text: at most 149 characters.
  const wchar_t* filterText = m_texts.GetText(202);
  // The dialog structure keeps only pointers, so the filter and title live in locals that last
  // until the dialog returns.
  const std::wstring filter = FileDialogFilter(CString(filterText != nullptr ? filterText : L"").Left(149));
  const wchar_t* found = m_texts.GetText(201);
  const CString title = found != nullptr ? found : L"";
  // An empty buffer means no file name is suggested. It holds 260 characters including the null.
  wchar_t file[260] = {};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = m_hWnd;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = 260;
  dialog.lpstrTitle = title.GetString();
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  // Cancel or failure leaves the earlier picture and the controls as they were.
  if (!vk::ui::RunOpenFileDialog(&dialog)) return 0;
  m_picture = CString(file);
  m_host.ShowBackgroundPicture(*m_picture);
  SetDlgItemText(kPicture, *m_picture);
  ::EnableWindow(GetDlgItem(kRemove), TRUE);
  return 0;
}

LRESULT CLayoutDetailsDlg::OnRemove(WORD, WORD, HWND, BOOL&) {
  m_host.GetWorld().ClearImagePath();
  // A picture chosen before in this dialog goes too, or OK would bring it back.
  m_picture.reset();
  SetDlgItemText(kPicture, L"");
  ::EnableWindow(GetDlgItem(kRemove), FALSE);
  m_host.ShowOwnBackgroundPicture();
  return 0;
}

// A refused name returns before any member is set, so the dialog stays open with the typed text.
LRESULT CLayoutDetailsDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  const CString name = LayoutDetailsItemText(m_hWnd, kName);
  if (!AcceptLayoutName(m_hWnd, name)) return 0;
  m_name = name;
  m_description = LayoutDetailsItemText(m_hWnd, kDescription);
  EndDialog(IDOK);
  return 0;
}

// The name and description keep the values set by the caller, but m_picture may already hold a
// choice, so callers must check for IDOK before using it.
LRESULT CLayoutDetailsDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(IDCANCEL);
  return 0;
}

LRESULT CLayoutDetailsDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"Layout");
  return 0;
}

LRESULT SaveAsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"LayoutDesign");
  m_texts.SetDialogTexts(m_hWnd);
  SetDlgItemText(kName, m_name);
  CenterWindow(GetParent());
  return TRUE;
}

// Keeps m_name equal to the edit's text, which is why OnOk checks the member. After Cancel it
// still holds what was typed, so only IDOK makes GetName a valid answer.
LRESULT SaveAsDlg::OnNameChange(WORD, WORD, HWND, BOOL&) {
  m_name = LayoutDetailsItemText(m_hWnd, kName);
  return 0;
}

LRESULT SaveAsDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  if (!AcceptLayoutName(m_hWnd, m_name)) return 0;
  EndDialog(IDOK);
  return 0;
}

LRESULT SaveAsDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(IDCANCEL);
  return 0;
}

}  // namespace designer
