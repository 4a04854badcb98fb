/*
 * Shows the shooters' credits in a list whose paid and left cells can be edited in place, and
 * prints the rows shown. SquadCredits holds the figures; each row carries its shooter index as
 * item data, because a search filter makes row numbers and indices differ. A double click places
 * the cell editor, whose finished text comes back through OnCellEdited and goes into SquadCredits.
 * OK commits the credits and then applies a payment choice made meanwhile, while Cancel drops the
 * credit changes and applies no payment choice.
 */
#include "sessions/win/squad_credits_dlg.h"

#include <commctrl.h>

#include <cwchar>

#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/win/date_text.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"

namespace {

enum SquadCreditsMessages : UINT {
  kCaptionMessage = 1,
  kNameColumnMessage = 110,
  kShotColumnMessage = 111,
  kLeftColumnMessage = 112,
  kPaidColumnMessage = 113,
  kResetQuestionMessage = 120,
  kUnwrittenMessage = 121,
  kDocumentNameMessage = 130,
  kPageOfMessage = 132,
  kUnprintedMessage = 133,
};

constexpr int kNarrowColumn = 75;
constexpr UINT kPrintDateFormat = 1;
constexpr wchar_t kHelpPage[] = L"SquadCredits";
constexpr wchar_t kColourLogo[] = L"Images\\VK400Colour.png";
constexpr wchar_t kGreyLogo[] = L"Images\\VK400Grey.png";

}  // namespace

INT_PTR CSquadCreditsDlg::DoModal(HWND owner, const UserPointers* shooters) {
  m_shooters.clear();
  // Null means all users of the program, whereas an empty list given by the caller stays empty.
  // Only pointers are held, so the users must outlive the run.
  if (shooters != nullptr) {
    m_shooters = *shooters;
  } else {
    const CUserDetailsArray& users = Users(m_app);
    for (int i = 0; i < users.GetCount(); ++i) m_shooters.push_back(users.Get(i));
  }
  // Otherwise names from an earlier run would still stand here after a Cancel.
  m_unwritten.clear();
  return CDialogImpl<CSquadCreditsDlg>::DoModal(owner);
}

LRESULT CSquadCreditsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"SquadCredits");
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(kCaptionMessage));
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_section.GetText(kCaptionMessage));

  HWND list = GetDlgItem(IDC_CREDITS_LIST);
  ListView_SetExtendedListViewStyle(list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  RECT client{};
  ::GetClientRect(list, &client);
  const int width = client.right - client.left;
  m_helper.AddListColumn(IDC_CREDITS_LIST, m_section.GetText(kNameColumnMessage), width / 2);
  m_helper.AddListColumn(IDC_CREDITS_LIST, m_section.GetText(kPaidColumnMessage), kNarrowColumn);
  m_helper.AddListColumn(IDC_CREDITS_LIST, m_section.GetText(kShotColumnMessage), kNarrowColumn);
  // The last column takes what is left, but at least 20. A width of 400 gives 200, 75, 75 and 50;
  // a width of 300 leaves 0, so 20 is used and the list scrolls sideways.
  const int rest = width - width / 2 - 2 * kNarrowColumn;
  m_helper.AddListColumn(IDC_CREDITS_LIST, m_section.GetText(kLeftColumnMessage), rest > 20 ? rest : 20);

  // Made anew for each opening and needed by Fill on the next line.
  m_credits = std::make_unique<SquadCredits>(m_app, m_shooters);
  Fill(nullptr);
  m_editor.SubclassDlgItem(m_hWnd, IDC_CREDITS_EDIT);
  HideEditor();
  // Printing waits for what can print.
  m_helper.EnableItem(IDC_CREDITS_PRINT, m_outputs.Available());
  UpdateResetButton();
  CenterWindow(GetParent());
  return TRUE;
}

void CSquadCreditsDlg::Fill(const wchar_t* filter) {
  // The editor sits over a cell that is about to disappear, so it goes first.
  HideEditor();
  m_helper.ClearList(IDC_CREDITS_LIST);
  // Kept as a member because OnPrint prints just these rows in this order.
  m_shown = m_credits->Filter(filter);
  for (int index : m_shown) {
    const std::vector<CString> texts = m_credits->RowTexts(index);
    const int row = m_helper.AddListItem(IDC_CREDITS_LIST, texts[kCreditsName], index);
    // The kCredits values serve both as column numbers and as positions in texts, so the columns
    // added in OnInitDialog must keep that order.
    for (int c = kCreditsPaid; c <= kCreditsLeft; ++c) m_helper.SetListSubItemText(IDC_CREDITS_LIST, row, c, texts[c]);
  }
}

void CSquadCreditsDlg::UpdateResetButton() {
  m_helper.EnableItem(IDC_CREDITS_RESET, m_helper.GetListSelectedCount(IDC_CREDITS_LIST) == 1);
}

void CSquadCreditsDlg::HideEditor() {
  // The first Fill in OnInitDialog comes before the edit control is subclassed, when there is no
  // window to hide.
  if (m_editor.m_hWnd == nullptr) return;
  // A hidden window that kept the capture would go on receiving the mouse input.
  if (::GetCapture() == m_editor.m_hWnd) ::ReleaseCapture();
  m_editor.ShowWindow(SW_HIDE);
  // Disabled as well as hidden, so that it cannot take the keyboard focus.
  m_editor.EnableWindow(FALSE);
}

void CSquadCreditsDlg::EditCell(int row, int column) {
  // Name and shot count are not editable; a double click there does nothing.
  if (column != kCreditsPaid && column != kCreditsLeft) return;
  m_editor.ShowAtCell(GetDlgItem(IDC_CREDITS_LIST), row, column);
}

LRESULT CSquadCreditsDlg::OnDoubleClick(int, LPNMHDR header, BOOL&) {
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  LVHITTESTINFO hit{};
  hit.pt = activate->ptAction;
  ::SendMessageW(header->hwndFrom, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  // The hit test sets iItem to -1 when the click was beside the rows.
  if (hit.iItem >= 0) EditCell(hit.iItem, hit.iSubItem);
  return 0;
}

LRESULT CSquadCreditsDlg::OnCellEdited(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const int row = CellRow(lParam);
  const int column = CellColumn(lParam);
  wchar_t text[CListViewCellEditor::kMaxText] = {};
  // The text is fetched before the editor is hidden, and hiding comes before EnsureRecord, which
  // may put up a password prompt.
  m_editor.GetWindowText(text, CListViewCellEditor::kMaxText);
  HideEditor();
  const int index = static_cast<int>(m_helper.GetListItemData(IDC_CREDITS_LIST, row));
  // A shooter without a record is asked for a password first; one that cannot be written stops
  // the edit, a cancelled one lets it go on (it is named at OK).
  if (m_credits->EnsureRecord(index) == SquadCredits::kRecordFailed) return 0;
  CString paid;
  CString left;
  // wcstol reads leading digits only: "12x" gives 12, and text without a number gives 0. Paid and
  // left both come back, since editing one can change the other, and both cells are rewritten.
  if (!m_credits->EditCell(index, column, static_cast<int>(std::wcstol(text, nullptr, 10)), paid, left)) return 0;
  m_helper.SetListSubItemText(IDC_CREDITS_LIST, row, kCreditsPaid, paid);
  m_helper.SetListSubItemText(IDC_CREDITS_LIST, row, kCreditsLeft, left);
  return 0;
}

LRESULT CSquadCreditsDlg::OnCellCancelled(UINT, WPARAM, LPARAM, BOOL&) {
  HideEditor();
  return 0;
}

int CSquadCreditsDlg::AskOrTell(UINT message, UINT style) {
  // The items set beforehand fill the text; the caption is message 1.
  const CString text = m_section.GetTextWithItems(message);
  const CString caption = m_section.GetText(kCaptionMessage);
  return vk::ui::ShowMessageBoxW(m_hWnd, text, caption, style);
}

LRESULT CSquadCreditsDlg::OnReset(WORD, WORD, HWND, BOOL&) {
  // Checked here as well as by the button state, because the row number below is used without a
  // further test.
  if (m_helper.GetListSelectedCount(IDC_CREDITS_LIST) != 1) return 0;
  const int row = m_helper.GetListSelection(IDC_CREDITS_LIST);
  const int index = static_cast<int>(m_helper.GetListItemData(IDC_CREDITS_LIST, row));
  // Item 1 must be set before AskOrTell, which builds the question from the items.
  m_section.SetStringItem(1, m_credits->GetShooter(index)->name);
  if (AskOrTell(kResetQuestionMessage, MB_ICONQUESTION | MB_YESNO) != IDYES) return 0;
  m_credits->Reset(index);
  // Paid, shot and left are shown as 0 directly, without fetching the row's texts again.
  for (int c = kCreditsPaid; c <= kCreditsLeft; ++c) m_helper.SetListSubItemText(IDC_CREDITS_LIST, row, c, L"0");
  return 0;
}

LRESULT CSquadCreditsDlg::OnSearch(WORD, WORD, HWND, BOOL&) {
  const CString filter = m_helper.GetItemText(IDC_CREDITS_SEARCH);
  Fill(filter);
  // Fill has replaced the rows, and the selection went with them.
  UpdateResetButton();
  return 0;
}

LRESULT CSquadCreditsDlg::OnItemChanged(int, LPNMHDR, BOOL&) {
  UpdateResetButton();
  return 0;
}

LRESULT CSquadCreditsDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  // Enter in the cell editor belongs to the editor.
  if (m_editor.m_hWnd != nullptr && m_editor.IsWindowVisible()) return 0;
  // Commit returns the names of the shooters it could not write. They are joined as "A, B" for one
  // warning, and the dialog still closes with OK.
  m_unwritten = m_credits->Commit();
  if (!m_unwritten.empty()) {
    CString names;
    for (const CString& name : m_unwritten) names += (names.IsEmpty() ? L"" : L", ") + name;
    m_section.SetStringItem(1, names);
    AskOrTell(kUnwrittenMessage, MB_ICONWARNING | MB_OK);
  }
  // The payment choice takes effect only here, after the credits; a failure warns but does not
  // hold up the closing.
  if (m_payment != nullptr && !m_payment->Apply()) CPaymentAdminDlg::WarnNotApplied(m_hWnd);
  EndDialog(IDOK);
  return 0;
}

LRESULT CSquadCreditsDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  m_credits->Cancel();
  EndDialog(IDCANCEL);
  return 0;
}

// The options are read afresh each time; the last OK's choice is applied at this dialog's OK.
LRESULT CSquadCreditsDlg::OnPayment(WORD, WORD, HWND, BOOL&) {
  auto access = std::make_unique<UserAccessFile>(m_app, nullptr);
  // The payment dialog works on *access, so the two are kept together as members after its OK.
  // Until then both are locals, and a cancelled run leaves the earlier choice in place.
  auto payment = std::make_unique<CPaymentAdminDlg>(*access);
  // Carries over the choice of an earlier OK, which has not been applied yet.
  if (m_payment != nullptr) payment->SetChoice(m_payment->GetChoice());
  if (payment->DoModal(m_hWnd, 0) != 1) return 0;
  m_paymentAccess = std::move(access);
  m_payment = std::move(payment);
  return 0;
}

LRESULT CSquadCreditsDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(kHelpPage);
  return 0;
}

LRESULT CSquadCreditsDlg::OnPrint(WORD, WORD, HWND, BOOL&) {
  // Counted from the filtered rows; with none shown the print dialog is still offered one page.
  const int pages = SquadCredits::PageCount(static_cast<int>(m_shown.size()));
  // The pages chosen are numbered among themselves ("1 of 1" for page 2 alone).
  int from = 0, to = 0;
  bool colour = false;
  std::unique_ptr<PageOutput> printer = m_outputs.ChoosePrinterRange(m_hWnd, m_section.GetText(kDocumentNameMessage),
                                                                     pages > 0 ? pages : 1, from, to, &colour);
  if (printer == nullptr) return 0;
  SquadCreditsPageTexts texts;
  texts.title = m_section.GetText(kCaptionMessage);
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  CDateText date;
  date.InitFromSystemTime(now);
  texts.date = date.Format(kPrintDateFormat);
  // ChoosePrinterRange has set colour by now, so the logo suits the chosen printer. No separator
  // is added between the folder and the logo's path.
  texts.logo = m_app.installFolder + (colour ? kColourLogo : kGreyLogo);
  // Follows the order of the list columns (name, paid, shot, left), which is not the order of the
  // message numbers.
  const UINT headings[4] = {kNameColumnMessage, kPaidColumnMessage, kShotColumnMessage, kLeftColumnMessage};
  for (int c = 0; c < 4; ++c) texts.headings[c] = m_section.GetText(headings[c]);
  texts.pageOf = m_section.GetText(kPageOfMessage);
  if (m_credits->Print(*printer, m_shown, from, to, texts) < 0) AskOrTell(kUnprintedMessage, MB_OK | MB_ICONWARNING);
  return 0;
}
